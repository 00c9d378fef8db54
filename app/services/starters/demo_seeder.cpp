/*
 * Builds room states, lists and emergency sets from a seed with plain functions, then writes them
 * through the callables and stores handed to the seeder. For the account, both boards are read
 * first and shared by the steps that need them; each step answers with its own result, so a failed
 * write shows up in the report while the later steps still run. For the device, settings are
 * written one after another and problems come out as a single exception. The preference store may
 * vanish during a wait, so it is checked again before further writes.
 */
#include "services/starters/demo_seeder.h"

#include "models/core/main_view.h"
#include "models/layout/starter_merge.h"
#include "platform/exception_text.h"
#include "services/starters/starter_applier.h"

#include <stdexcept>

namespace corvane::services {

using models::DemoSeed;
using models::LayoutItem;
using models::LayoutItemSet;
using models::RoomStateButton;
using models::StatusList;

namespace {

// Stands for a write that answered false; a step that caught an exception shows that exception's
// text instead.
const QString kNotLanded = QStringLiteral("The write did not land.");

DemoSeedStep outcome(const QString& title, bool landed) { return {title, landed, landed ? QString() : kNotLanded}; }

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added refusal. The return after it covers values outside the listed ones.
QString refusalName(models::StarterMergeRefusal refusal) {
    switch (refusal) {
        case models::StarterMergeRefusal::nothingToAdd: return QStringLiteral("nothingToAdd");
        case models::StarterMergeRefusal::tooFull: return QStringLiteral("tooFull");
        case models::StarterMergeRefusal::wrongShape: return QStringLiteral("wrongShape");
    }
    return QStringLiteral("unknown");
}

QString failureText(const std::exception_ptr& error) {
    return platform::exceptionText(error, QStringLiteral("Something went wrong."));
}

}  // namespace

// An empty report counts as ok, since only a failed step makes this false.
bool DemoSeedReport::ok() const {
    for (const auto& s : steps)
        if (!s.ok) return false;
    return true;
}

// Copies keep the order in which the steps ran.
QList<DemoSeedStep> DemoSeedReport::failed() const {
    QList<DemoSeedStep> out;
    for (const auto& s : steps)
        if (!s.ok) out.append(s);
    return out;
}

// Pairs labels and fixed ids by position and stops at the shorter of the two: three labels give
// "ready", "inUse" and "turning" with tones 0, 1 and 2, while seven labels give only five buttons.
// Configured states with other ids, or beyond the last label, are not in the result, so saving it
// as the whole list drops them.
QList<RoomStateButton> demoRoomStates(const DemoSeed& seed, const QList<RoomStateButton>& configured) {
    QList<RoomStateButton> buttons;
    for (int i = 0; i < seed.roomStates.size() && i < kStarterRoomStateIds.size(); ++i) {
        const QString& id = kStarterRoomStateIds.at(i);
        // A configured state keeps its alerts; the seed's states carry no countdown.
        const RoomStateButton base = models::buttonWithId(configured, id).value_or(RoomStateButton({.id = id}));
        // The base is const, so the change goes into the button that with() returns. Unlike
        // starterRoomStates, which leaves a configured countdown alone, this one clears it.
        buttons.append(base.with([&](models::RoomStateButtonData& d) {
            d.label = seed.roomStates.at(i);
            d.tone = i;
            d.countdown.reset();
        }));
    }
    return buttons;
}

// Filters the account's lists, then appends the two sample lists, so the kept ones stay in their
// old order at the front. A list goes when its id is "people" or "patients", or when its name is
// one of the replaced ones: " Guests " is trimmed and lowered to "guests" and dropped, while
// "Staff" stays.
QList<StatusList> demoStatusLists(const DemoSeed& seed, const QList<StatusList>& existing) {
    // Entries must be lower case, because names are lowered before the lookup.
    static const QStringList kReplacedNames{"people", "patients", "guests", "clients"};
    QList<StatusList> lists;
    for (const auto& list : existing) {
        if (list.id() == QStringLiteral("people") || list.id() == QStringLiteral("patients")) continue;
        if (kReplacedNames.contains(list.name().trimmed().toLower())) continue;
        lists.append(list);
    }
    QList<RoomStateButton> people;
    // The id table caps this list at three states; further labels are ignored.
    for (int i = 0; i < seed.peopleStates.size() && i < kStarterPeopleStateIds.size(); ++i)
        people.append(
            RoomStateButton({.id = kStarterPeopleStateIds.at(i), .label = seed.peopleStates.at(i), .tone = i}));
    lists.append(StatusList(QStringLiteral("people"), QStringLiteral("People"), people));
    QList<RoomStateButton> patients;
    // These states bring their own ids, so no id table limits their number. Tones repeat after
    // four: the fifth state, at index 4, gets tone 0 again.
    for (int i = 0; i < seed.patientStates.size(); ++i) {
        const auto& s = seed.patientStates.at(i);
        patients.append(RoomStateButton({.id = s.id, .label = s.label, .tone = i % 4, .countdown = s.countdown}));
    }
    lists.append(StatusList(QStringLiteral("patients"), seed.patientListName, patients));
    return lists;
}

// Replaces the items of the first set only; later sets pass through as they are. Each label's
// index becomes its item's position. The sets are edited in a copy of the list, so the layout
// passed in does not change.
QList<LayoutItemSet> demoEmergencySets(const DemoSeed& seed, const models::Layout& emergency) {
    QList<LayoutItem> items;
    for (int i = 0; i < seed.emergencyButtons.size(); ++i)
        items.append(LayoutItem(seed.emergencyButtons.at(i), i, QStringLiteral("none"), QString()));
    // A board without sets has nothing to put the items in, so one set is created for them;
    // otherwise index 0 is known to exist.
    QList<LayoutItemSet> sets = emergency.itemSets();
    if (sets.isEmpty())
        sets.append(LayoutItemSet(QStringLiteral("Messages"), 12, QStringLiteral("white"), QStringLiteral("red"),
                                  QStringLiteral("immediate"), items));
    else
        sets[0] = sets.at(0).withItems(items);
    return sets;
}

// The four stores are held by reference and must outlive the seeder's use of them. The preferences
// are held through a QPointer, which turns null when the object is deleted, and applyDevice relies
// on that.
DemoSeeder::DemoSeeder(DemoBoardOps boards, SettingsOps settings, ThemeStore& themes, SoundStore& sounds,
                       LayoutPresetStore& presets, DeviceStore& device, platform::PreferenceStore& prefs)
    : _boards(std::move(boards)),
      _settings(std::move(settings)),
      _themes(themes),
      _sounds(sounds),
      _presets(presets),
      _device(device),
      _prefs(&prefs) {}

// Both parameters are taken by value, so they live in the coroutine frame across every wait; that
// is what lets the private steps take the seed by reference. A board that reads as none does not
// stop the run: the steps that need it report the failure themselves.
QCoro::Task<DemoSeedReport> DemoSeeder::applyAccount(DemoSeed seed, QString channelId) {
    QCoro::Task<std::optional<models::Layout>> boardRead = _boards.layoutForChannel(channelId);
    const std::optional<models::Layout> board = co_await std::move(boardRead);
    // Read before the first write, and used twice: the buttons step compares its layout id with
    // the board's, and the emergency step builds its new sets from it.
    QCoro::Task<std::optional<models::Layout>> emergencyRead = _boards.emergencyLayout();
    const std::optional<models::Layout> emergency = co_await std::move(emergencyRead);

    DemoSeedReport report;
    DemoSeedStep step = co_await _buttonsStep(seed, board, emergency);
    report.steps.append(step);
    step = co_await _roomStatesStep(seed);
    report.steps.append(step);
    QCoro::Task<bool> repliesSaving = _settings.saveQuickReplies(seed.quickReplies);
    const bool repliesSaved = co_await std::move(repliesSaving);
    report.steps.append(outcome(QStringLiteral("Quick replies"), repliesSaved));
    step = co_await _listsStep(seed);
    report.steps.append(step);
    step = co_await _emergencyStep(seed, emergency);
    report.steps.append(step);
    step = co_await _channelStep(seed);
    report.steps.append(step);
    // The plan comes from the seed alone; the account's current plan is not read, in contrast to
    // applyStarterExtras, which takes its colours over.
    const models::FloorPlan plan = models::demoFloorLayout(seed);
    QCoro::Task<bool> planSaving = _settings.saveFloorPlan(plan);
    const bool planSaved = co_await std::move(planSaving);
    report.steps.append(outcome(QStringLiteral("Floor plan"), planSaved));
    co_return report;
}

// The result starts as failed, and only a write that landed turns it to ok. The other branches
// just fill in the reason and write nothing.
QCoro::Task<DemoSeedStep> DemoSeeder::_buttonsStep(const DemoSeed& seed, std::optional<models::Layout> board,
                                                   std::optional<models::Layout> emergency) {
    DemoSeedStep result{QStringLiteral("Buttons"), false, {}};
    if (!board) {
        result.detail = QStringLiteral("Could not read your buttons.");
    } else if (emergency && emergency->layoutId() == board->layoutId()) {
        // Both boards show the same layout here, so replacing its sets would overwrite the
        // emergency buttons as well.
        result.detail = QStringLiteral("These buttons share a layout with your emergency buttons.");
    } else {
        // The merge is worked out fully before anything is written, so a refusal leaves the board
        // untouched. Its name ends up in the text, as in "The buttons could not be merged
        // (tooFull).".
        const models::StarterMerge merged = models::mergeStarter(models::StarterMode::replace, seed.starter(), *board);
        if (merged.refusal) {
            result.detail = QStringLiteral("The buttons could not be merged (") + refusalName(*merged.refusal) +
                            QStringLiteral(").");
        } else {
            QCoro::Task<bool> writing = _boards.replaceLayoutItemSets(board->layoutId(), merged.itemSets);
            const bool written = co_await std::move(writing);
            result = outcome(result.title, written);
        }
    }
    co_return result;
}

// An exception from the read or the save is kept and turned into the step's detail instead of
// leaving the coroutine, so applyAccount can go on with the next step.
QCoro::Task<DemoSeedStep> DemoSeeder::_roomStatesStep(const DemoSeed& seed) {
    const QString title = QStringLiteral("Room states");
    std::exception_ptr failure;
    bool written = false;
    try {
        QCoro::Task<std::optional<models::RoomStateConfig>> reading = _settings.roomStateConfig();
        const std::optional<models::RoomStateConfig> config = co_await std::move(reading);
        // Saving without the configured channel and column would erase them.
        if (!config) throw std::runtime_error("The room-state settings could not be read.");
        const QList<RoomStateButton> buttons = demoRoomStates(seed, config->buttons());
        // The save takes channel and column along with the buttons, so the values just read are
        // handed back unchanged.
        QCoro::Task<bool> saving = _settings.saveRoomStateList(buttons, config->channel(), config->roomColumnTitle());
        written = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // After an exception written is still false, so outcome first fills in the general text and
    // the next line replaces it with the exception's own.
    DemoSeedStep result = outcome(title, written);
    if (failure) result.detail = failureText(failure);
    co_return result;
}

// Works like the room-state step: read, rebuild, save, with exceptions turned into the detail. The
// title carries the seed's patient list name, so a name of "Guests" gives "People and Guests
// lists".
QCoro::Task<DemoSeedStep> DemoSeeder::_listsStep(const DemoSeed& seed) {
    const QString title = QStringLiteral("People and ") + seed.patientListName + QStringLiteral(" lists");
    std::exception_ptr failure;
    bool written = false;
    try {
        QCoro::Task<std::optional<QList<StatusList>>> reading = _settings.statusLists();
        const std::optional<QList<StatusList>> existing = co_await std::move(reading);
        // Rebuilding from nothing would drop the account's own lists.
        if (!existing) throw std::runtime_error("The status lists could not be read.");
        // An account that was read and has no lists gets here too, with an empty list; only a
        // failed read, which answers none, is turned away above.
        const QList<StatusList> lists = demoStatusLists(seed, *existing);
        QCoro::Task<bool> saving = _settings.saveStatusLists(lists);
        written = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    DemoSeedStep result = outcome(title, written);
    if (failure) result.detail = failureText(failure);
    co_return result;
}

// The text set at the start is the answer both for a board that could not be read and for one
// whose layout id is empty, as there is no layout to write to in either case.
QCoro::Task<DemoSeedStep> DemoSeeder::_emergencyStep(const DemoSeed& seed, std::optional<models::Layout> emergency) {
    DemoSeedStep result{QStringLiteral("Emergency buttons"), false,
                        QStringLiteral("Could not read the emergency buttons.")};
    if (emergency && !emergency->layoutId().isEmpty()) {
        const QList<LayoutItemSet> sets = demoEmergencySets(seed, *emergency);
        QCoro::Task<bool> writing = _boards.replaceLayoutItemSets(emergency->layoutId(), sets);
        const bool written = co_await std::move(writing);
        result = outcome(result.title, written);
    }
    co_return result;
}

// Starts as ok, unlike the other steps, because a channel that already exists is a success.
// Applying the same seed again therefore does not create the channel a second time.
QCoro::Task<DemoSeedStep> DemoSeeder::_channelStep(const DemoSeed& seed) {
    DemoSeedStep result{seed.channelName + QStringLiteral(" channel"), true, {}};
    std::exception_ptr failure;
    try {
        // If the listing throws, the creation is skipped with it, so no channel is made without
        // knowing which ones exist.
        QCoro::Task<QList<models::ChannelItem>> listing = _boards.channelItems();
        const QList<models::ChannelItem> channels = co_await std::move(listing);
        // Case is ignored, and spaces around the existing name too: " Front Desk " matches a seed
        // name of "front desk".
        bool exists = false;
        for (const auto& c : channels)
            if (c.name().trimmed().toLower() == seed.channelName.toLower()) exists = true;
        if (exists) {
            result.detail = QStringLiteral("Already there.");
        } else {
            QCoro::Task<bool> creating = _boards.createChannel(seed.channelName);
            const bool created = co_await std::move(creating);
            if (!created) {
                result.ok = false;
                result.detail = QStringLiteral("The channel was not created.");
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to undo the initial ok, which is still set when the listing or the creation threw.
    if (failure) {
        result.ok = false;
        result.detail = failureText(failure);
    }
    co_return result;
}

// The stores work on the preferences, so the guard is checked again after each wait and before the
// next store is touched. Two kinds of trouble are kept apart: a write that failed is noted and the
// run goes on, while vanished preferences end it at once.
QCoro::Task<void> DemoSeeder::applyDevice(models::DemoDeviceSettings settings, QString channelId) {
    // The stores' preferences are asked for after every wait: gone, the rest is not written.
    const QPointer<platform::PreferenceStore> prefs = _prefs;
    const char* const gone = "Settings not saved: the app closed while they were written.";
    // Every setting is tried; a write that failed is reported afterwards, not hidden.
    QStringList failures;
    // Captures the list by reference; both live in the coroutine frame, so it stays valid across
    // the waits.
    const auto note = [&failures](const platform::PrefStatus& status) {
        if (!status) failures.append(status.error().message);
    };
    if (!prefs) throw std::runtime_error(gone);
    const platform::PrefStatus themeStored = co_await _themes.setPack(settings.themePack);
    note(themeStored);
    if (!prefs) throw std::runtime_error(gone);
    const platform::PrefStatus soundStored = co_await _sounds.setPack(settings.soundPack);
    note(soundStored);
    if (!prefs) throw std::runtime_error(gone);
    // This write does not suspend, so the check just above still holds for the simple-mode write
    // that follows. Without a channel there is no board to give a preset to.
    if (!channelId.isEmpty()) note(_presets.setPreset(channelId, settings.layoutPreset));
    const platform::PrefStatus simpleStored = co_await _device.setSimpleMode(false);
    note(simpleStored);
    if (!prefs) throw std::runtime_error(gone);
    const models::MainView view = models::parseMainView(settings.mainView);
    const platform::PrefStatus viewStored = co_await _device.setMainView(view);
    note(viewStored);
    if (!prefs) throw std::runtime_error(gone);
    const platform::PrefStatus volumeStored = co_await _device.setAlertVolume(settings.alertVolume);
    note(volumeStored);
    // The last check needed: after the next write no store is used again, only the local failure
    // list.
    if (!prefs) throw std::runtime_error(gone);
    const platform::PrefStatus repliesStored = co_await _device.setQuickRepliesShown(true);
    note(repliesStored);
    if (!failures.isEmpty())
        throw std::runtime_error(("Settings not saved: " + failures.join(QStringLiteral("; "))).toStdString());
}

}  // namespace corvane::services
