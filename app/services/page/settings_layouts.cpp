/*
 * Reads and saves the account's settings, each kind kept in a layout of its own that is found by
 * name or by a word in its item set tags. Reads go through one lookup that tells "could not be
 * read" apart from "read, but no such layout", and the parsed result is built from that. Saves
 * look up first, then replace the sets of the layout found or create one under an id derived from
 * the account and the kind. The methods are coroutines that may resume after the page service is
 * gone, so those that go on to use the session, cache or layouts take a life watch before awaiting
 * and check it afterwards. Quick replies are also cached per account, to have something to show
 * when the backend cannot be reached.
 */
#include "services/page/settings_layouts.h"

#include "models/board/quick_reply_layout.h"
#include "models/floor/floor_plan_layout.h"
#include "models/layout/account_settings_items.h"
#include "models/rooms/room_state_layout.h"
#include "services/app/ids.h"
#include "services/cloud/query_service.h"
#include "services/page/channel_book.h"
#include "services/page/page_layouts.h"
#include "services/page/session.h"
#include "services/stores/device_choice_stores.h"

#include <QHash>

namespace corvane::services {

using models::Layout;

// The first string is the exact layout name, the second the tag word. Tags are lowered before they
// are compared but the word is not, so a word with a capital letter would match no tag.
SettingsKind SettingsKind::accountSettings() {
    return {models::kAccountSettingsLayoutName, QStringLiteral("accountsettings")};
}
SettingsKind SettingsKind::staffDays() { return {models::kStaffDaysLayoutName, QStringLiteral("staffday")}; }
SettingsKind SettingsKind::floorPlan() { return {models::kFloorPlanLayoutName, models::kFloorPlanSetMarker}; }
SettingsKind SettingsKind::roomStates() { return {models::kRoomStatesLayoutName, QStringLiteral("roomstates")}; }
SettingsKind SettingsKind::statusLists() { return {models::kStatusListsLayoutName, QStringLiteral("statuslist")}; }
SettingsKind SettingsKind::quickReplies() { return {models::kQuickRepliesLayoutName, models::kQuickRepliesSetMarker}; }

SettingsLayouts::SettingsLayouts(PageLink link, QueryService& queries, PageLayouts& layouts,
                                 QuickReplyCacheStore& quickReplyCache)
    : localNow(&models::Timestamp::now),
      _link(std::move(link)),
      _queries(queries),
      _layouts(layouts),
      _quickReplyCache(quickReplyCache) {}

namespace {

// A board named for another kind of settings is that kind's: its tags never stand in for
// this kind. Every member writes the staff register, so a tag there is no office setting.
bool namedForAnotherKind(const Layout& layout, const SettingsKind& kind) {
    // The list must hold every kind: a board of a kind left out here could be picked for another
    // kind through its tags.
    for (const SettingsKind& other :
         {SettingsKind::accountSettings(), SettingsKind::staffDays(), SettingsKind::floorPlan(),
          SettingsKind::roomStates(), SettingsKind::statusLists(), SettingsKind::quickReplies()})
        if (other.name != kind.name && layout.name() == other.name) return true;
    return false;
}

}  // namespace

std::optional<Layout> SettingsLayouts::pickSettingsLayout(const QList<Layout>& layouts, const SettingsKind& kind) {
    for (const Layout& layout : layouts) {
        // The first layout that fits wins, in the order given, whether by name or by tag. A board
        // under some other name still counts when one of its tags contains the word, as
        // "Office-StaffDay" does for "staffday".
        if (layout.name() == kind.name) return layout;
        if (namedForAnotherKind(layout, kind)) continue;
        for (const models::LayoutItemSet& set : layout.itemSets())
            if (set.tag().toLower().contains(kind.tagWord)) return layout;
    }
    return std::nullopt;
}

QCoro::Task<SettingsLookup> SettingsLayouts::lookupSettingsLayout(QString name, QString tagWord) {
    // The result has three meanings. Not reached: no token, no account or an empty answer. Reached
    // without a layout: the account has layouts, but none of this kind. Reached with one: that
    // layout is the setting. Savers depend on the difference, since only the second may lead to a
    // new layout.
    SettingsLookup lookup;
    const QString token = _link.accessToken();
    const QString account = _link.session.envelopeAccountId();
    if (token.isEmpty() || account.isEmpty()) co_return lookup;
    const QList<Layout> layouts = co_await _queries.queryLayouts(account, token);
    // A failed query answers no layouts too: only a non-empty answer is one.
    if (layouts.isEmpty()) co_return lookup;
    lookup.reached = true;
    // From the await on, only locals and the by-value parameters are used, so this step needs no
    // life watch of its own.
    lookup.layout = pickSettingsLayout(layouts, SettingsKind{name, tagWord});
    co_return lookup;
}

QCoro::Task<std::optional<Layout>> SettingsLayouts::_findSettingsLayout(QString name, QString tagWord) {
    const SettingsLookup lookup = co_await lookupSettingsLayout(std::move(name), std::move(tagWord));
    // The reached flag is dropped here, so callers of the find methods cannot tell a failed read
    // from a missing layout.
    std::optional<Layout> layout = lookup.layout;
    co_return layout;
}

QCoro::Task<std::optional<Layout>> SettingsLayouts::findStaffDayLayout() {
    const SettingsKind kind = SettingsKind::staffDays();
    // The task is handed on without being awaited. That works because the name and tag word are
    // taken by value, so the coroutine holds its own copies once `kind` is gone.
    return _findSettingsLayout(kind.name, kind.tagWord);
}

QCoro::Task<std::optional<Layout>> SettingsLayouts::_findFloorPlanLayout() {
    const SettingsKind kind = SettingsKind::floorPlan();
    return _findSettingsLayout(kind.name, kind.tagWord);
}

QCoro::Task<std::optional<Layout>> SettingsLayouts::_findRoomStateLayout() {
    const SettingsKind kind = SettingsKind::roomStates();
    return _findSettingsLayout(kind.name, kind.tagWord);
}

QCoro::Task<std::optional<Layout>> SettingsLayouts::_findStatusListLayout() {
    const SettingsKind kind = SettingsKind::statusLists();
    return _findSettingsLayout(kind.name, kind.tagWord);
}

void SettingsLayouts::_adoptChannelSounds(const models::AccountSettings& settings) {
    QHash<QString, int> sounds;
    // The map is built afresh and handed over whole, so a channel no longer in the settings is not
    // in it. If a channel is listed twice, the later sound wins.
    for (const models::ChannelSounds::Entry& entry : settings.channelSounds()) sounds.insert(entry.first, entry.second);
    _link.channels.setAccountChannelSounds(std::move(sounds));
}

// ---- reading

QCoro::Task<models::AccountSettings> SettingsLayouts::accountSettingsChecked() {
    const SettingsKind kind = SettingsKind::accountSettings();
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    // The exception reaches the caller when it awaits the task. It is thrown before the sounds are
    // adopted, so a failed read leaves the channel book as it was.
    if (!lookup.reached) throw models::AccountSettingsUnreachable();
    models::AccountSettings settings = models::accountSettingsFromLayout(lookup.layout);
    _adoptChannelSounds(settings);
    co_return settings;
}

QCoro::Task<models::AccountSettings> SettingsLayouts::accountSettings() {
    const SettingsKind kind = SettingsKind::accountSettings();
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    // Here a failed read becomes default settings instead of an exception. They are returned
    // without being adopted, so the channel sounds already known stay in use.
    if (!lookup.reached) co_return models::AccountSettings();
    models::AccountSettings settings = models::accountSettingsFromLayout(lookup.layout);
    _adoptChannelSounds(settings);
    co_return settings;
}

QCoro::Task<std::optional<models::StaffDays>> SettingsLayouts::staffDaysChecked() {
    const SettingsKind kind = SettingsKind::staffDays();
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    // No value means the days could not be read. An account without such a layout still goes
    // through fromLayout, so the caller can tell the two apart.
    if (!lookup.reached) co_return std::nullopt;
    std::optional<models::StaffDays> days = models::StaffDays::fromLayout(lookup.layout);
    co_return days;
}

QCoro::Task<std::optional<models::FloorPlan>> SettingsLayouts::floorPlanChecked() {
    const SettingsKind kind = SettingsKind::floorPlan();
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    if (!lookup.reached) co_return std::nullopt;
    // The parser takes a pointer, null when there is no layout. It points into `lookup`, which
    // lives in this coroutine until the call is done.
    std::optional<models::FloorPlan> plan = models::floorPlanFromLayout(lookup.layout ? &*lookup.layout : nullptr);
    co_return plan;
}

QCoro::Task<std::optional<QList<models::StatusList>>> SettingsLayouts::statusListsChecked() {
    const SettingsKind kind = SettingsKind::statusLists();
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    if (!lookup.reached) co_return std::nullopt;
    std::optional<QList<models::StatusList>> lists = models::statusListsFromLayout(lookup.layout);
    co_return lists;
}

QCoro::Task<std::optional<models::RoomStateConfig>> SettingsLayouts::roomStateConfigChecked() {
    const SettingsKind kind = SettingsKind::roomStates();
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    if (!lookup.reached) co_return std::nullopt;
    std::optional<models::RoomStateConfig> config = models::roomStateConfigFromLayout(lookup.layout);
    co_return config;
}

QCoro::Task<std::optional<models::QuickReplySet>> SettingsLayouts::quickReplySetChecked() {
    // The watch is copied before the await, because `_link` itself may be gone when the coroutine
    // resumes.
    const platform::LifeWatch life = _link.life;
    const SettingsKind kind = SettingsKind::quickReplies();
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    if (!lookup.reached) co_return std::nullopt;
    models::QuickReplySet set = models::quickReplySetFromLayout(lookup.layout ? &*lookup.layout : nullptr);
    std::optional<models::QuickReplySet> checked = set;
    // The session and the cache go with the page service.
    if (!life.alive()) co_return checked;
    const QString account = _link.session.envelopeAccountId();
    // A successful read that found no layout is cached as well, so replies removed from the
    // account do not live on in the cache.
    if (!account.isEmpty()) _quickReplyCache.write(account, set);
    co_return checked;
}

QCoro::Task<models::StaffDays> SettingsLayouts::staffDays() {
    const std::optional<models::StaffDays> days = co_await staffDaysChecked();
    // A failed read gives the same value as an account without a staff layout. Code that must know
    // which it was needs the checked form.
    co_return days.value_or(models::StaffDays::fromLayout(std::nullopt));
}

QCoro::Task<models::FloorPlan> SettingsLayouts::floorPlan() {
    const std::optional<models::FloorPlan> plan = co_await floorPlanChecked();
    co_return plan.value_or(models::floorPlanFromLayout(nullptr));
}

QCoro::Task<QList<models::StatusList>> SettingsLayouts::statusLists() {
    const std::optional<QList<models::StatusList>> lists = co_await statusListsChecked();
    // An empty list here can mean no lists or a failed read.
    co_return lists.value_or(QList<models::StatusList>{});
}

QCoro::Task<models::RoomStateConfig> SettingsLayouts::roomStateConfig() {
    const std::optional<models::RoomStateConfig> config = co_await roomStateConfigChecked();
    co_return config.value_or(models::roomStateConfigFromLayout(std::nullopt));
}

QCoro::Task<models::QuickReplySet> SettingsLayouts::quickReplySet() {
    const platform::LifeWatch life = _link.life;
    // The account id is taken before the await, so the cache is later read for the account this
    // call began with.
    const QString account = _link.session.envelopeAccountId();
    // Without a token or an account the answer is an empty set, and the cache is not consulted.
    if (_link.accessToken().isEmpty() || account.isEmpty()) co_return models::QuickReplySet();
    const std::optional<models::QuickReplySet> read = co_await quickReplySetChecked();
    // A fresh answer wins even when it is empty; the cache serves only when the read failed.
    if (read) co_return *read;
    if (!life.alive()) co_return models::QuickReplySet();
    co_return _quickReplyCache.read(account).value_or(models::QuickReplySet());
}

// ---- saving

QCoro::Task<SettingsLayouts::Saved> SettingsLayouts::_write(ActionPass pass, SettingsKind kind,
                                                            std::optional<Layout> found,
                                                            QList<models::LayoutItemSet> sets) {
    Saved saved;
    const platform::LifeWatch life = _link.life;
    // A known layout keeps its id and only has its sets replaced. With none, one is created first
    // and then written once more.
    if (found) {
        saved.layoutId = found->layoutId();
    } else {
        // Under the account's one id for the kind: a device that saves the same kind at the
        // same moment is refused rather than making a second layout.
        saved.layoutId = settingsLayoutId(_link.session.envelopeAccountId(), kind.name);
        // The pass is copied into this call, not moved, because the confirming write still needs
        // it.
        const bool created = co_await _layouts.createLayout(pass, saved.layoutId, kind.name, sets);
        if (!created || !life.alive()) co_return saved;
        // The new layout carries the sets: the account holds them, the write below confirms.
        pass.accountHoldsAll();
        const bool confirmed = co_await _layouts.replaceLayoutItemSets(std::move(pass), saved.layoutId, sets);
        // A refused confirming write is only logged: the layout was created with the same sets, so
        // the save still counts as done.
        if (!confirmed && life.alive())
            _link.log(QStringLiteral("%1 made; its confirming write was not taken.").arg(kind.name));
        saved.ok = true;
        co_return saved;
    }
    saved.ok = co_await _layouts.replaceLayoutItemSets(std::move(pass), saved.layoutId, sets);
    co_return saved;
}

QCoro::Task<SettingsLayouts::Saved> SettingsLayouts::_save(ActionPass pass, SettingsKind kind,
                                                           QList<models::LayoutItemSet> sets, bool nothingToKeep) {
    const platform::LifeWatch life = _link.life;
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    Saved nothing;
    // The watch comes first because both the log and the write go through members that may be
    // gone.
    if (!life.alive()) co_return nothing;
    if (!lookup.reached) {
        // Creating now could duplicate a layout the backend holds but did not show.
        _link.log(QStringLiteral("%1 not saved: the settings layouts could not be read.").arg(kind.name));
        co_return nothing;
    }
    // With no layout and nothing to keep, the save succeeds without creating one, and no layout id
    // is returned. If a layout does exist, the empty sets are written to it, which is how a
    // setting gets cleared.
    if (!lookup.layout && nothingToKeep) {
        nothing.ok = true;
        co_return nothing;
    }
    Saved saved = co_await _write(std::move(pass), kind, lookup.layout, std::move(sets));
    co_return saved;
}

QCoro::Task<bool> SettingsLayouts::saveAccountSettings(ActionPass pass, models::AccountSettings settings) {
    _adoptChannelSounds(settings);
    const SettingsKind kind = SettingsKind::accountSettings();
    const platform::LifeWatch life = _link.life;
    // This save does its own lookup instead of going through _save, because the layout found is
    // needed to build the sets.
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    if (!life.alive() || !lookup.reached) co_return false;
    // The stored items that unknownSettingItems returns are put back into the new set; since the
    // write replaces the sets, they would otherwise be lost.
    const QList<models::LayoutItemSet> sets{
        models::accountSettingsItemSet(settings, models::unknownSettingItems(lookup.layout))};
    const Saved saved = co_await _write(std::move(pass), kind, lookup.layout, sets);
    // The id comes from the write, so the announcement names the right layout whether it was found
    // or just created.
    if (saved.ok && life.alive()) _layouts.announceLayoutChanged(saved.layoutId);
    co_return saved.ok;
}

QCoro::Task<bool> SettingsLayouts::saveStaffDays(ActionPass pass, models::StaffDays days) {
    // An unset localNow falls back to the system clock. The time is read before any await, so
    // pruning goes by the moment the save was asked for.
    const models::Timestamp now = localNow ? localNow() : models::Timestamp::now();
    QList<models::LayoutItemSet> sets = days.pruned(now).toSets();
    // Passing false means the layout is created even when pruning leaves no days.
    const Saved saved = co_await _save(std::move(pass), SettingsKind::staffDays(), std::move(sets), false);
    co_return saved.ok;
}

QCoro::Task<bool> SettingsLayouts::saveFloorPlan(ActionPass pass, models::FloorPlan plan) {
    QList<models::LayoutItemSet> sets = models::floorPlanToSets(plan);
    // A locked plan without elements still has something to keep, the lock, so it is saved even if
    // that takes a new layout.
    const bool empty = plan.elements().isEmpty() && !plan.locked();
    const Saved saved = co_await _save(std::move(pass), SettingsKind::floorPlan(), std::move(sets), empty);
    co_return saved.ok;
}

QCoro::Task<bool> SettingsLayouts::saveStatusLists(ActionPass pass, QList<models::StatusList> lists) {
    QList<models::LayoutItemSet> sets = models::statusListsToSets(lists);
    // No sets means no lists: an account that never had the layout does not get one just to hold
    // nothing.
    const bool empty = sets.isEmpty();
    const Saved saved = co_await _save(std::move(pass), SettingsKind::statusLists(), std::move(sets), empty);
    co_return saved.ok;
}

QCoro::Task<bool> SettingsLayouts::saveRoomStateList(ActionPass pass, QList<models::RoomStateButton> states,
                                                     std::optional<QString> channelId,
                                                     std::optional<QString> roomColumnTitle) {
    QList<models::LayoutItemSet> sets{models::roomStatesItemSet(states, channelId, roomColumnTitle)};
    const Saved saved = co_await _save(std::move(pass), SettingsKind::roomStates(), std::move(sets), false);
    co_return saved.ok;
}

QCoro::Task<bool> SettingsLayouts::saveQuickReplies(ActionPass pass, QStringList labels,
                                                    QMap<QString, bool> goingOverrides, QSet<QString> read) {
    QList<models::LayoutItemSet> sets{models::quickRepliesItemSet(labels, goingOverrides, read)};
    const platform::LifeWatch life = _link.life;
    const Saved saved = co_await _save(std::move(pass), SettingsKind::quickReplies(), std::move(sets), false);
    // The write's result is returned even when the service is gone; only the cache and the
    // announcement are skipped.
    if (!saved.ok || !life.alive()) co_return saved.ok;
    _quickRepliesWritten(models::QuickReplySet(labels, goingOverrides, read, true, saved.layoutId));
    co_return true;
}

QCoro::Task<bool> SettingsLayouts::changeQuickReplies(ActionPass pass, QuickReplyChange change) {
    const SettingsKind kind = SettingsKind::quickReplies();
    const platform::LifeWatch life = _link.life;
    // The change is applied to the replies as the backend holds them now, not to a copy the caller
    // read earlier. The same lookup then serves the write, so the layout that was read is the one
    // replaced.
    const SettingsLookup lookup = co_await lookupSettingsLayout(kind.name, kind.tagWord);
    if (!life.alive() || !lookup.reached) co_return false;
    const models::QuickReplySet now = models::quickReplySetFromLayout(lookup.layout ? &*lookup.layout : nullptr);
    const std::optional<models::QuickReplySet> next = change(now);
    // No value from the callback means there is nothing to change, which counts as success without
    // a write.
    if (!next) co_return true;
    QList<models::LayoutItemSet> sets{
        models::quickRepliesItemSet(next->replies(), next->goingOverrides(), next->read())};
    const Saved saved = co_await _write(std::move(pass), kind, lookup.layout, std::move(sets));
    if (!saved.ok || !life.alive()) co_return saved.ok;
    _quickRepliesWritten(
        models::QuickReplySet(next->replies(), next->goingOverrides(), next->read(), true, saved.layoutId));
    co_return true;
}

void SettingsLayouts::_quickRepliesWritten(const models::QuickReplySet& set) {
    const QString account = _link.session.envelopeAccountId();
    // The cache is written before the announcement, so whoever reacts to it by reading the cache
    // finds the new set. Callers must have checked the life watch, as this uses the session, the
    // cache and the layouts.
    if (!account.isEmpty()) _quickReplyCache.write(account, set);
    _layouts.announceLayoutChanged(set.layoutId().value_or(QString()));
}

}  // namespace corvane::services
