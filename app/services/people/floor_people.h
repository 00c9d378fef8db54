#pragma once

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "services/people/floor_people_context.h"
#include "services/stores/presence_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace corvane::services {

// The store refused to keep a change.
class PresenceStoreError : public std::runtime_error {
public:
    explicit PresenceStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Carries out every change to the patients and staff on the floor: each is
// stored here, applied to the caller's map at once and then broadcast as a
// presence page; entering and leaving rooms sets patient and room states by
// the rules below. Every operation answers whether the broadcast was accepted;
// a refused broadcast still leaves the change stored and applied here.
class FloorPeople {
public:
    // Sends a presence page on the room-state channel (the master channel for
    // none); true when the page service accepted it.
    using Broadcast = std::function<QCoro::Task<bool>(std::optional<QString> roomStateChannelId, models::Presence)>;
    using Clock = std::function<models::Timestamp()>;

    // Patient names are cut to this many UTF-16 units.
    static constexpr int kMaxNameUnits = 8;

    struct Added {
        bool ok = false;
        std::optional<models::Presence> patient;
    };

    FloorPeople(Broadcast broadcastPresence, PresenceStore& store, Clock netNow);

    // Tells whether the presence store still exists. Work that resumes after its
    // owner released the store stops there instead of writing into it.
    void setStoreAlive(std::function<bool()> alive) { _storeAlive = std::move(alive); }

    QCoro::Task<bool> move(FloorPeopleContext context, models::Presence person, std::optional<QString> room);
    QCoro::Task<bool> checkout(FloorPeopleContext context, models::Presence person,
                               std::optional<QString> roomBack = std::nullopt);
    QCoro::Task<Added> addPatient(FloorPeopleContext context, std::optional<QString> room);
    QCoro::Task<bool> nextNumber(FloorPeopleContext context);
    QCoro::Task<bool> label(FloorPeopleContext context, models::Presence person, QString text);
    QCoro::Task<bool> setPersonState(FloorPeopleContext context, models::Presence person,
                                     models::RoomStateButton state);
    QCoro::Task<bool> markStaff(FloorPeopleContext context, QString name, QString mark);
    QCoro::Task<bool> markStaffState(FloorPeopleContext context, QString name, models::RoomStateButton state);
    QCoro::Task<bool> resetNumbers(FloorPeopleContext context);
    QCoro::Task<bool> send(FloorPeopleContext context, models::Presence person,
                           std::optional<models::Presence> previous = std::nullopt);

private:
    struct Sent {
        bool ok = false;
        std::optional<models::Presence> stored;
    };

    QCoro::Task<Sent> _sendStored(const FloorPeopleContext& context, models::Presence presence,
                                  std::optional<models::Presence> previous, std::optional<QString> roomBack);
    models::Presence _autoState(const FloorPeopleContext& context, const models::Presence& presence,
                                const std::optional<models::Presence>& previous) const;
    QCoro::Task<void> _arrived(const FloorPeopleContext& context, QString room);
    QCoro::Task<void> _left(const FloorPeopleContext& context, QString room, models::PresenceMap after,
                            std::optional<QString> roomBack);
    QCoro::Task<void> _setRoomTo(const FloorPeopleContext& context, QString room, QString stateId);

    bool _isStoreAlive() const { return !_storeAlive || _storeAlive(); }

    Broadcast _broadcast;
    PresenceStore& _store;
    Clock _netNow;
    std::function<bool()> _storeAlive;
};

// The text safe for a presence tag, cut to at most `maxUnits` UTF-16 units
// without splitting a surrogate pair.
QString patientNameFrom(const QString& text, int maxUnits = FloorPeople::kMaxNameUnits);

}  // namespace corvane::services
