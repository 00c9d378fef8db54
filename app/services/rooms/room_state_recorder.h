#pragma once

#include "models/core/timestamp.h"
#include "models/layout/layout.h"
#include "models/people/presence_map.h"
#include "models/people/status_list.h"
#include "models/rooms/held_status_pages.h"
#include "models/rooms/room_state.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/preferences/preference_store.h"
#include "services/rooms/room_state_source.h"
#include "services/stores/presence_store.h"
#include "services/stores/room_state_store.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

// The current state of every room and staff member and who is on the floor,
// built from status pages: live ones, a one-time catch-up from history, and
// changes made here (applied before their echo returns). Every change is
// stored, so the next start shows the last known floor at once.
//
// The maps are never changed in place: each change replaces the map, so a
// caller holding an earlier one keeps a consistent snapshot.
class RoomStateRecorder final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<models::Timestamp()>;

    // `wallNow` is the device clock for local changes (tests pin it).
    RoomStateRecorder(RoomStateSource& source, platform::PreferenceStore& prefs, Clock wallNow = {},
                      QObject* parent = nullptr);
    ~RoomStateRecorder() override;

    const models::PresenceMap& presence() const { return _presence; }
    const QMap<QString, models::RoomStateEntry>& roomStates() const { return _roomStates; }
    const QStringList& rooms() const { return _rooms; }
    const QStringList& clashingNames() const { return _clashingNames; }
    const QStringList& staffNames() const { return _staffNames; }
    const std::optional<QString>& roomStateChannelId() const { return _roomStateChannelId; }
    const std::optional<QString>& roomColumn() const { return _roomColumn; }
    const QList<models::RoomStateButton>& stateButtons() const { return _stateButtons; }
    const QList<models::StatusList>& statusLists() const { return _statusLists; }
    const QMap<QString, QString>& listOfRoom() const { return _listOfRoom; }
    // States offered to staff on the "people" list when no "People" list has any; set by the owner.
    QList<models::RoomStateButton> peopleStates;
    PresenceStore& presenceStore() { return _presenceStore; }
    RoomStateStore& roomStateStore() { return _roomStateStore; }
    bool isReady() const { return _ready; }
    bool isDisposed() const { return _disposed; }

    // Subscribes, loads the stored floor and completes after the first resolution.
    QCoro::Task<void> start();
    // Resolves again with the configuration re-read; while one runs, asks for one more run.
    QCoro::Task<void> refresh();
    // A state picked on this computer, stored at the device's time now.
    QCoro::Task<void> applyLocal(QString room, QString stateId, QString label);
    // A move made on this computer; the caller stores it.
    void applyLocalPresence(const models::Presence& presence);
    QList<models::RoomStateButton> buttonsFor(const QString& room) const;
    void dispose();

signals:
    void changed();

private:
    QCoro::Task<void> _resolveRooms(bool refreshConfig);
    QCoro::Task<void> _resolveFromStream(bool refreshConfig);
    QStringList _roomNamesOf(const std::optional<models::Layout>& layout);
    QCoro::Task<void> _refreshStatusLists(bool force);
    void _onSignal(const models::NotifySignalBroadcasted& signal);
    void _drain();
    void _file(const models::NotifySignalBroadcasted& signal);
    // Files a status page; false when it names no room or staff name known here.
    bool _fileStatus(const models::NotifySignalBroadcasted& signal);
    // Files the held pages against the rooms just read; the rest are dropped.
    void _replayHeld();
    // False when it must run again at the next resolution.
    QCoro::Task<bool> _catchUp();
    void _setRoomEntry(const QString& room, const models::RoomStateEntry& entry);
    void _setPresence(const models::Presence& presence);

    RoomStateSource& _source;
    Clock _wallNow;
    PresenceStore _presenceStore;
    RoomStateStore _roomStateStore;

    models::PresenceMap _presence;
    QMap<QString, models::RoomStateEntry> _roomStates;
    QStringList _rooms;
    QStringList _clashingNames;
    QStringList _staffNames;
    std::optional<QString> _roomStateChannelId;
    std::optional<QString> _roomColumn;
    QList<models::RoomStateButton> _stateButtons;
    QList<models::StatusList> _statusLists;
    QMap<QString, QString> _listOfRoom;

    // Status pages that arrived before the first resolution, in arrival order.
    QList<models::NotifySignalBroadcasted> _pending;
    // Status pages for rooms not known yet (renamed elsewhere), until the next resolution.
    models::HeldStatusPages _held;
    QList<QMetaObject::Connection> _subscriptions;
    bool _ready = false;
    bool _disposed = false;
    bool _resolving = false;
    bool _rerunRequested = false;
    bool _rerunNeedsConfig = false;
    bool _configLoaded = false;
    bool _caughtUp = false;
    bool _statusListsLoaded = false;
    // Cleared on destruction; work resuming after a wait checks it first.
    platform::LifeToken _life;
};

}  // namespace corvane::services
