/*
 * Wraps the page service in sets of callbacks, so that editors, starters and the seeder can read
 * and write without holding the service itself. Each callback that needs the service takes a
 * guarded pointer whose state is looked at when the callback runs, not when the set is built; with
 * the service gone, it gives a ready-made answer of the same type or does nothing. Write callbacks
 * also carry the action pass handed in at the start. The room-state source at the end relays the
 * service's signals and guards its reads the same way, throwing for the configuration and the
 * status lists.
 */
#include "services/page/page_ops.h"

#include "services/people/page_floor_people.h"

#include <stdexcept>

namespace corvane::services {

namespace {

// Completes the sentence begun by `what`: "the status lists" gives "the status lists could not be
// read from the backend". Being noreturn, it lets callers dereference their optional right after
// the check.
[[noreturn]] void unreadable(const char* what) {
    throw std::runtime_error(std::string(what) + " could not be read from the backend");
}

// The configuration, or an error when the backend gave no answer.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<models::RoomStateConfig> requiredRoomStateConfig(SignalRPageService* service) {
    // Thrown inside a coroutine, so the error is kept in the task and reaches the caller at its
    // co_await, not at the call.
    if (!service) unreadable("the room-state configuration");
    QCoro::Task<std::optional<models::RoomStateConfig>> reading = service->settingsLayouts().roomStateConfigChecked();
    const std::optional<models::RoomStateConfig> config = co_await std::move(reading);
    // The service was there but gave no answer. It may have gone during the wait, so the raw
    // pointer is not used past this point.
    if (!config) unreadable("the room-state configuration");
    models::RoomStateConfig answer = *config;
    co_return answer;
}

// What a read or write over the page service answers once the service is gone (a sign-out
// or quit deleted it while its user waited): nothing read, nothing written, as when the
// backend does not answer.
template <typename T>
QCoro::Task<std::optional<T>> unanswered() {
    // The co_return makes this a coroutine with a finished task. The type is spelled out at each
    // use because both branches of the callers' conditional must be the same task type.
    co_return std::nullopt;
}
QCoro::Task<bool> notWritten() { co_return false; }
QCoro::Task<QList<models::ChannelItem>> noChannels() { co_return QList<models::ChannelItem>(); }
QCoro::Task<LayoutRead> layoutUnreached() { co_return LayoutRead::unreached(); }

}  // namespace

SettingsOps settingsOpsOf(SignalRPageService& service, ActionPass pass) {
    // The pointer clears itself when the service is destroyed. Each lambda holds its own copy, so
    // the returned set may outlive the service.
    const QPointer<SignalRPageService> s(&service);
    SettingsOps ops;
    ops.roomStateConfig = [s] {
        return s ? s->settingsLayouts().roomStateConfigChecked() : unanswered<models::RoomStateConfig>();
    };
    // The arguments are moved on, but the pass stays in the lambda, so one set can serve several
    // writes for the same action.
    ops.saveRoomStateList = [s, pass](QList<models::RoomStateButton> buttons, std::optional<QString> channelId,
                                      std::optional<QString> roomColumnTitle) {
        return s ? s->settingsLayouts().saveRoomStateList(pass, std::move(buttons), std::move(channelId),
                                                          std::move(roomColumnTitle))
                 : notWritten();
    };
    ops.saveQuickReplies = [s, pass](QStringList replies) {
        return s ? s->settingsLayouts().saveQuickReplies(pass, std::move(replies)) : notWritten();
    };
    ops.statusLists = [s] {
        return s ? s->settingsLayouts().statusListsChecked() : unanswered<QList<models::StatusList>>();
    };
    ops.saveStatusLists = [s, pass](QList<models::StatusList> lists) {
        return s ? s->settingsLayouts().saveStatusLists(pass, std::move(lists)) : notWritten();
    };
    ops.floorPlan = [s] { return s ? s->settingsLayouts().floorPlanChecked() : unanswered<models::FloorPlan>(); };
    ops.saveFloorPlan = [s, pass](models::FloorPlan plan) {
        return s ? s->settingsLayouts().saveFloorPlan(pass, std::move(plan)) : notWritten();
    };
    return ops;
}

// Fills in the reads alone; boardOpsOf starts from this set and adds its writes and announcements.
BoardOps boardReadsOf(SignalRPageService& service) {
    const QPointer<SignalRPageService> s(&service);
    BoardOps ops;
    ops.mainLayout = [s] { return s ? s->layouts().mainLayout() : unanswered<models::Layout>(); };
    // Throws when unreadable: the editors then write nothing rather than guess the room column.
    ops.roomStateConfig = [s] { return requiredRoomStateConfig(s.data()); };
    ops.channelItems = [s] { return s ? s->layouts().channelItems() : noChannels(); };
    ops.queryLayoutById = [s](QString layoutId) {
        return s ? s->layouts().queryLayoutById(std::move(layoutId)) : unanswered<models::Layout>();
    };
    // Lets an editor tell a layout that could not be read from one that does not exist. A service
    // that is gone counts as the first.
    ops.queryLayoutChecked = [s](QString layoutId) {
        return s ? s->layouts().queryLayoutByIdChecked(std::move(layoutId)) : layoutUnreached();
    };
    return ops;
}

BoardOps boardOpsOf(SignalRPageService& service, ActionPass pass) {
    const QPointer<SignalRPageService> s(&service);
    BoardOps ops = boardReadsOf(service);
    ops.replaceLayoutItemSets = [s, pass](QString layoutId, QList<models::LayoutItemSet> sets) {
        return s ? s->layouts().replaceLayoutItemSets(pass, std::move(layoutId), std::move(sets)) : notWritten();
    };
    // Returns nothing, so the caller cannot learn whether the change was announced; with the
    // service gone it is dropped silently.
    ops.announceLayoutChanged = [s](QString layoutId) {
        if (s) s->layouts().announceLayoutChanged(layoutId);
    };
    // The editor wrote its own line; this only tells the screens.
    ops.publishLayoutUpdate = [s](QString layoutId) {
        if (s) s->events().publishLayoutUpdate(layoutId);
    };
    return ops;
}

// These are the unchecked reads: none stands both for a failed read and for a layout that is not
// there. Code that must tell the two apart needs the checked forms.
DemoBoardOps demoBoardOpsOf(SignalRPageService& service, ActionPass pass) {
    const QPointer<SignalRPageService> s(&service);
    DemoBoardOps ops;
    ops.layoutForChannel = [s](QString channelId) {
        return s ? s->layouts().layoutForChannel(std::move(channelId)) : unanswered<models::Layout>();
    };
    ops.emergencyLayout = [s] { return s ? s->layouts().emergencyLayout() : unanswered<models::Layout>(); };
    ops.replaceLayoutItemSets = [s, pass](QString layoutId, QList<models::LayoutItemSet> sets) {
        return s ? s->layouts().replaceLayoutItemSets(pass, std::move(layoutId), std::move(sets)) : notWritten();
    };
    ops.channelItems = [s] { return s ? s->layouts().channelItems() : noChannels(); };
    ops.createChannel = [s, pass](QString name) {
        return s ? s->channelAdmin().createChannel(pass, std::move(name)) : notWritten();
    };
    return ops;
}

// Both sets get the same pass, so the board, channel and settings writes all belong to one action.
DemoSeeder demoSeederOf(SignalRPageService& service, ActionPass pass, ThemeStore& themes, SoundStore& sounds,
                        LayoutPresetStore& presets, DeviceStore& device, platform::PreferenceStore& prefs) {
    return DemoSeeder(demoBoardOpsOf(service, pass), settingsOpsOf(service, pass), themes, sounds, presets, device,
                      prefs);
}

FloorPeople floorPeopleOf(SignalRPageService& service, PresenceStore& store) {
    const QPointer<SignalRPageService> s(&service);
    FloorPeople::Broadcast broadcast = [s](std::optional<QString> channelId, models::Presence presence) {
        // The guarded pointer is handed over untested, because the called function deals with a
        // service that is gone.
        return broadcastPresenceIfServiceAlive(s, std::move(channelId), std::move(presence));
    };
    // Without the service there is no network correction, so the clock falls back to this
    // computer's own time.
    FloorPeople::Clock netNow = [s] { return s ? s->netNow() : models::Timestamp::now(); };
    return FloorPeople(std::move(broadcast), store, std::move(netNow));
}

PageRoomStateSource::PageRoomStateSource(SignalRPageService& service, QObject* parent)
    : RoomStateSource(parent), _service(&service) {
    // Signals are relayed rather than handled here, and Qt drops the connections when either end
    // is destroyed.
    connect(&service.coordinator(), &DeliveryCoordinator::roomStates, this, &RoomStateSource::roomStates);
    connect(&service.events(), &corvane::services::PageEvents::channelUpdates, this, &RoomStateSource::channelUpdates);
    // The layout id is dropped: listeners learn only that some layout changed and have to read
    // again.
    connect(&service.events(), &corvane::services::PageEvents::layoutUpdates, this,
            [this](const QString&) { emit layoutUpdates(); });
}

// Not a coroutine itself: the pointer is tested in the helper during this call, and a failure
// still arrives through the returned task.
QCoro::Task<models::RoomStateConfig> PageRoomStateSource::roomStateConfig() {
    return requiredRoomStateConfig(_service.data());
}

QCoro::Task<std::optional<models::Layout>> PageRoomStateSource::mainLayout() {
    // A service that is gone answers none here instead of throwing, the same value as when no
    // layout was found.
    if (!_service) co_return std::nullopt;
    std::optional<models::Layout> layout = co_await _service->layouts().mainLayout();
    co_return layout;
}

QCoro::Task<QList<models::StatusList>> PageRoomStateSource::statusLists() {
    if (!_service) unreadable("the status lists");
    const std::optional<QList<models::StatusList>> lists = co_await _service->settingsLayouts().statusListsChecked();
    // Only a missing answer throws. An empty list is a real answer and is passed on.
    if (!lists) unreadable("the status lists");
    co_return *lists;
}

QCoro::Task<QList<models::NotifySignalBroadcasted>> PageRoomStateSource::roomStateHistory(
    std::optional<QString> roomStateChannelId) {
    QList<models::NotifySignalBroadcasted> pages;
    if (!_service) co_return pages;
    const QList<models::SeededSignal> records =
        co_await _service->history().roomStateHistory(std::move(roomStateChannelId));
    // Keeps the order of the history and takes just the signal out of each record. With no service
    // the list stays empty.
    for (const models::SeededSignal& record : records) pages.append(record.signal());
    co_return pages;
}

models::Timestamp PageRoomStateSource::netNow() const {
    return _service ? _service->netNow() : models::Timestamp::now();
}

}  // namespace corvane::services
