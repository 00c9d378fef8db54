#pragma once

// What the room-state recorder needs of the page service: the live status
// pages and the change streams, the account's settings reads, the room-state
// history and the network clock. The page service provides it; tests use a fake.

#include "models/core/timestamp.h"
#include "models/layout/layout.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "models/signals/signal_notification.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::services {

class RoomStateSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Each read fails by throwing.
    virtual QCoro::Task<models::RoomStateConfig> roomStateConfig() = 0;
    virtual QCoro::Task<std::optional<models::Layout>> mainLayout() = 0;
    virtual QCoro::Task<QList<models::StatusList>> statusLists() = 0;
    // The latest status pages of the room-state channel (the master channel
    // when none is given), newest first.
    virtual QCoro::Task<QList<models::NotifySignalBroadcasted>> roomStateHistory(
        std::optional<QString> roomStateChannelId) = 0;
    virtual models::Timestamp netNow() const = 0;

signals:
    void roomStates(const corvane::models::NotifySignalBroadcasted& signal);
    void channelUpdates();
    void layoutUpdates();
};

}  // namespace corvane::services
