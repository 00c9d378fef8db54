/*
 * Works out which layout a channel shows and reads it, and posts the commands that create, refill
 * and assign layouts. Layout reads by channel take the channel list through a cache, pick a layout
 * id from it and query that id; for the send channel or a named channel, a local override may
 * stand in for the listed id. Writes build their own JSON fields and share one posting step, and a
 * successful assignment drops the cached list so that the next read sees the new pairing. Plain
 * reads answer nullopt whatever went wrong, while the checked ones keep "unreached" apart from
 * "none". Coroutines that use the object again after a wait first ask a life watch whether it
 * still exists.
 */
#include "services/page/page_layouts.h"

#include "services/cloud/query_service.h"
#include "services/page/channel_book.h"
#include "services/page/command_service.h"
#include "services/page/send_channel_rules.h"
#include "services/page/session.h"

namespace corvane::services {

using models::ChannelItem;
using models::Json;
using models::Layout;
using models::toUtf8;

namespace {

// The 200 is fixed text for a true result, not a status taken from the reply.
QString resultLine(const char* name, bool ok) {
    return QLatin1String(name) + QStringLiteral(" POST ") + (ok ? QStringLiteral("200 ✅") : QStringLiteral("FAILED ❌"));
}

// Keeps the order of the sets; an empty list becomes an empty array, not null.
Json setsJson(const QList<models::LayoutItemSet>& sets) {
    Json out = Json::array();
    for (const models::LayoutItemSet& set : sets) out.push_back(set.toJson());
    return out;
}

}  // namespace

// The cache's callbacks hold `this` and a pointer obtained through the member `_link`, so the
// object must stay at its address, and `_link` must be declared ahead of `_cache` to be ready
// here. The parameter `link` has already been moved from at that point.
PageLayouts::PageLayouts(PageLink link, QueryService& queries, LayoutStream stream)
    : _link(std::move(link)),
      _queries(queries),
      _stream(std::move(stream)),
      _cache([this] { return fetchChannelItemsUncached(); },
             [channels = &_link.channels](const QList<ChannelItem>& list) { channels->rebuildChannelMaps(list); }) {}

QCoro::Task<QList<ChannelItem>> PageLayouts::fetchChannelItemsUncached() {
    const QString token = _link.accessToken();
    const QString account = _link.session.envelopeAccountId();
    // The empty list returned here looks to callers just like an answer without channels, which is
    // why the checked reads count an empty list as unread.
    if (token.isEmpty() || account.isEmpty()) {
        _link.log(QStringLiteral("channelItems skipped: missing jwt/accountId (not connected)."));
        co_return QList<ChannelItem>{};
    }
    QList<ChannelItem> channels = co_await _queries.channelItems(account, token);
    co_return channels;
}

// Takes the first match in list order and passes over channels without a layout. With a master
// channel that has none, then another type with L1, then a master with L2, asking for masters
// gives L2 and asking without a type gives L1.
QString PageLayouts::firstLayoutId(const QList<ChannelItem>& channels, std::optional<qint64> type) {
    for (const ChannelItem& channel : channels) {
        if (type && channel.type() != *type) continue;
        if (!channel.layoutId().isEmpty()) return channel.layoutId();
    }
    return {};
}

// The first entry with this id decides, even when its layout is empty, so an empty result means
// either "not listed" or "listed without a layout".
QString PageLayouts::listedLayoutIdOf(const QList<ChannelItem>& channels, const QString& channelId) {
    for (const ChannelItem& channel : channels)
        if (channel.channelId() == channelId) return channel.layoutId();
    return {};
}

// The known channel wins if it lists a layout; otherwise the first channel of the emergency type
// answers, and its layout id may itself be empty.
QString PageLayouts::emergencyLayoutIdOf(const QList<ChannelItem>& channels, const QString& emergencyChannelId) {
    if (!emergencyChannelId.isEmpty()) {
        const QString listed = listedLayoutIdOf(channels, emergencyChannelId);
        if (!listed.isEmpty()) return listed;
    }
    for (const ChannelItem& channel : channels)
        if (channel.type() == ChannelItem::kEmergencyType) return channel.layoutId();
    return {};
}

// An override lasts only until the list agrees with it, so this lookup can change state. With C1
// overridden to L2, a list still saying L1 yields L2; once the list says L2 the entry goes, and a
// later L3 from the list is then followed.
QString PageLayouts::applyLayoutOverride(const QString& channelId, const QString& listedLayoutId) {
    const auto found = _layoutOverrides.constFind(channelId);
    if (found == _layoutOverrides.cend()) return listedLayoutId;
    if (*found == listedLayoutId) {
        // The backend now names the forked layout itself.
        _layoutOverrides.remove(channelId);
        // `found` is no longer valid after the removal; the listed id holds the same value.
        return listedLayoutId;
    }
    return *found;
}

// Tries the send channel's layout first, then the first master channel with a layout, then any
// channel with one.
QCoro::Task<std::optional<Layout>> PageLayouts::mainLayout() {
    if (_link.tokenFor("mainLayout").isEmpty()) co_return std::nullopt;
    // The watch lives in the coroutine's own frame, so it can still be asked after the wait when
    // the object is gone. It must be checked before `_link` or another member is touched.
    const platform::LifeWatch life = _link.life;
    const QList<ChannelItem> channels = co_await channelItems();
    if (!life.alive()) co_return std::nullopt;
    if (channels.isEmpty()) {
        _link.log(QStringLiteral("mainLayout: no channels returned."));
        co_return std::nullopt;
    }
    QString candidate;
    const QString sendChannel = sendChannelOf(_link.session, _link.channels).value_or(QString());
    if (!sendChannel.isEmpty()) {
        for (const ChannelItem& channel : channels) {
            if (channel.channelId() == sendChannel && !channel.layoutId().isEmpty()) {
                candidate = channel.layoutId();
                break;
            }
        }
        // Runs even when the list gave nothing, so an override can supply the layout of a send
        // channel that is unlisted or listed without one.
        candidate = applyLayoutOverride(sendChannel, candidate);
    }
    if (candidate.isEmpty()) candidate = firstLayoutId(channels, ChannelItem::kMasterType);
    if (candidate.isEmpty()) candidate = firstLayoutId(channels);
    if (candidate.isEmpty()) {
        _link.log(QStringLiteral("mainLayout: no channel carried a layout."));
        co_return std::nullopt;
    }
    // The token is read again after the wait, so one refreshed meanwhile is used. No member is
    // touched after this second wait, hence no further life check.
    std::optional<Layout> layout = co_await _queries.queryLayout(_link.accessToken(), candidate);
    co_return layout;
}

// The id is taken by value because the coroutine outlives the caller's expression while it waits.
QCoro::Task<std::optional<Layout>> PageLayouts::layoutForChannel(QString channelId) {
    if (channelId.isEmpty()) co_return std::nullopt;
    if (_link.tokenFor("layoutForChannel").isEmpty()) co_return std::nullopt;
    const platform::LifeWatch life = _link.life;
    const QList<ChannelItem> channels = co_await channelItems();
    if (!life.alive()) co_return std::nullopt;
    // Only an empty result after the override ends the read; an empty listed id alone does not.
    const QString candidate = applyLayoutOverride(channelId, listedLayoutIdOf(channels, channelId));
    if (candidate.isEmpty()) {
        _link.log(QStringLiteral("layoutForChannel: channel %1 has no layout.").arg(channelId));
        co_return std::nullopt;
    }
    std::optional<Layout> layout = co_await queryLayoutById(candidate);
    co_return layout;
}

QCoro::Task<std::optional<Layout>> PageLayouts::emergencyLayout() {
    const QString emergency = _link.session.emergencyChannelId.value_or(QString());
    // Without a known emergency channel this read stops here, whereas the checked one goes on and
    // searches by channel type.
    if (_link.accessToken().isEmpty() || emergency.isEmpty()) {
        _link.log(QStringLiteral("emergencyLayout skipped: no JWT / no emergency channel."));
        co_return std::nullopt;
    }
    const platform::LifeWatch life = _link.life;
    const QList<ChannelItem> channels = co_await channelItems();
    if (!life.alive()) co_return std::nullopt;
    const QString candidate = emergencyLayoutIdOf(channels, emergency);
    if (candidate.isEmpty()) {
        _link.log(QStringLiteral("emergencyLayout: no layout on the emergency channel."));
        co_return std::nullopt;
    }
    std::optional<Layout> layout = co_await _queries.queryLayout(_link.accessToken(), candidate);
    co_return layout;
}

// Asks for exactly this id, with no channel list and no override involved.
QCoro::Task<std::optional<Layout>> PageLayouts::queryLayoutById(QString layoutId) {
    if (layoutId.isEmpty()) co_return std::nullopt;
    const QString token = _link.tokenFor("queryLayoutById");
    if (token.isEmpty()) co_return std::nullopt;
    std::optional<Layout> layout = co_await _queries.queryLayout(token, layoutId);
    co_return layout;
}

// Adds the envelope, with a new command id for each call, to the caller's fields and sends the
// result. `name` is a bare pointer read after the wait, so it must outlive the post; the callers
// pass literals.
QCoro::Task<bool> PageLayouts::_post(ActionPass pass, const char* name, Json own, QString token) {
    Json command = withEnvelope(std::move(own), commandEnvelope(_link.identity(), newCommandId(), _link.netNow()));
    const platform::LifeWatch life = _link.life;
    // A layout is written for something larger: the action that asked names it.
    const bool ok = co_await _link.commands.postFor(std::move(pass), std::move(command), token);
    // Only the log needs the object; the outcome is returned even if the object has gone.
    if (life.alive()) _link.log(resultLine(name, ok));
    co_return ok;
}

// Creates the layout under an id the caller chose, without tying it to a channel; that takes
// assignLayoutToChannel. False covers both a skipped command and a failed one.
QCoro::Task<bool> PageLayouts::createLayout(ActionPass pass, QString layoutId, QString name,
                                            QList<models::LayoutItemSet> sets) {
    const QString token = _link.tokenFor("CreateLayout");
    if (token.isEmpty()) co_return false;
    if (layoutId.isEmpty()) {
        _link.log(QStringLiteral("CreateLayout skipped: empty layoutId."));
        co_return false;
    }
    Json own = Json::object();
    own["MessageName"] = "CreateLayout";
    own["LayoutId"] = toUtf8(layoutId);
    own["Name"] = toUtf8(name);
    own["IsDefault"] = false;
    own["Template"] = 0;
    own["ItemSets"] = setsJson(sets);
    _link.log(QStringLiteral("Creating layout \"%1\" (%2) with %3 set(s) …").arg(name, layoutId).arg(sets.size()));
    const bool ok = co_await _post(std::move(pass), "CreateLayout", std::move(own), token);
    co_return ok;
}

QCoro::Task<bool> PageLayouts::replaceLayoutItemSets(ActionPass pass, QString layoutId,
                                                     QList<models::LayoutItemSet> sets) {
    const QString token = _link.tokenFor("ReplaceLayoutItemSets");
    if (token.isEmpty()) co_return false;
    if (layoutId.isEmpty()) {
        _link.log(QStringLiteral("ReplaceLayoutItemSets skipped: empty layoutId."));
        co_return false;
    }
    Json own = Json::object();
    own["MessageName"] = "ReplaceLayoutItemSets";
    own["LayoutId"] = toUtf8(layoutId);
    // The sets travel under `LayoutItemSets` here but under `ItemSets` in CreateLayout. An empty
    // list is still sent, as an empty array.
    own["LayoutItemSets"] = setsJson(sets);
    _link.log(QStringLiteral("Replacing layout %1 item sets (%2) …").arg(layoutId).arg(sets.size()));
    const bool ok = co_await _post(std::move(pass), "ReplaceLayoutItemSets", std::move(own), token);
    co_return ok;
}

QCoro::Task<bool> PageLayouts::assignLayoutToChannel(ActionPass pass, QString channelId, QString layoutId) {
    const QString token = _link.tokenFor("AssignLayoutToChannel");
    if (token.isEmpty()) co_return false;
    if (channelId.isEmpty() || layoutId.isEmpty()) {
        _link.log(QStringLiteral("AssignLayoutToChannel skipped: empty channelId/layoutId."));
        co_return false;
    }
    Json own = Json::object();
    own["MessageName"] = "AssignLayoutToChannel";
    own["ChannelId"] = toUtf8(channelId);
    own["LayoutId"] = toUtf8(layoutId);
    _link.log(QStringLiteral("Assigning layout %1 to channel %2 …").arg(layoutId, channelId));
    const platform::LifeWatch life = _link.life;
    const bool ok = co_await _post(std::move(pass), "AssignLayoutToChannel", std::move(own), token);
    // The cached list still pairs the channel with its former layout, so it is dropped once the
    // assignment succeeds. After a failure it is kept.
    if (ok && life.alive()) invalidateChannelCache();
    co_return ok;
}

// Does nothing unless the stream reports itself open, and both callbacks may be unset. The posting
// methods above don't call this, so whoever changes a layout has to.
void PageLayouts::announceLayoutChanged(const QString& layoutId) {
    if (layoutId.isEmpty() || !_stream.open || !_stream.open()) return;
    _link.log(QStringLiteral("Layout %1 changed here — notifying screens.").arg(layoutId));
    if (_stream.publish) _stream.publish(layoutId);
}

// The board reads that tell "could not read" from "there is none". The channel
// list answers empty when it could not be read; an account always has channels,
// so an empty list counts as unread here.

QCoro::Task<LayoutRead> PageLayouts::layoutForChannelChecked(QString channelId) {
    // No channel asked for is a definite "none", answered before the token is looked at.
    if (channelId.isEmpty()) co_return LayoutRead::none();
    const QString token = _link.tokenFor("layoutForChannel");
    if (token.isEmpty()) co_return LayoutRead::unreached();
    const platform::LifeWatch life = _link.life;
    const QList<ChannelItem> channels = co_await channelItems();
    // An object destroyed during the wait also counts as unread, so the caller doesn't mistake it
    // for a channel without a layout.
    if (!life.alive() || channels.isEmpty()) co_return LayoutRead::unreached();
    const QString candidate = applyLayoutOverride(channelId, listedLayoutIdOf(channels, channelId));
    if (candidate.isEmpty()) {
        _link.log(QStringLiteral("layoutForChannel: channel %1 has no layout.").arg(channelId));
        co_return LayoutRead::none();
    }
    LayoutRead read = co_await _queries.queryLayoutChecked(token, candidate);
    co_return read;
}

// An empty emergency id doesn't end this read: emergencyLayoutIdOf then goes by channel type
// alone. "None" is answered here only after a non-empty list gave no layout id.
QCoro::Task<LayoutRead> PageLayouts::emergencyLayoutChecked() {
    const QString emergency = _link.session.emergencyChannelId.value_or(QString());
    const QString token = _link.accessToken();
    if (token.isEmpty()) co_return LayoutRead::unreached();
    const platform::LifeWatch life = _link.life;
    const QList<ChannelItem> channels = co_await channelItems();
    if (!life.alive() || channels.isEmpty()) co_return LayoutRead::unreached();
    const QString candidate = emergencyLayoutIdOf(channels, emergency);
    if (candidate.isEmpty()) {
        _link.log(QStringLiteral("emergencyLayout: no layout on the emergency channel."));
        co_return LayoutRead::none();
    }
    LayoutRead read = co_await _queries.queryLayoutChecked(token, candidate);
    co_return read;
}

// An empty id gives "none" and a missing token "unreached"; otherwise the query's own verdict is
// passed on unchanged.
QCoro::Task<LayoutRead> PageLayouts::queryLayoutByIdChecked(QString layoutId) {
    if (layoutId.isEmpty()) co_return LayoutRead::none();
    const QString token = _link.tokenFor("queryLayoutById");
    if (token.isEmpty()) co_return LayoutRead::unreached();
    LayoutRead read = co_await _queries.queryLayoutChecked(token, layoutId);
    co_return read;
}

}  // namespace corvane::services
