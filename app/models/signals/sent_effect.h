#pragma once

// What a page this device sends does to the patients on the floor: add the next
// patient to the waiting room, put a patient this device took into a room, ask
// which one is meant, or note that the patient is already there.

#include "models/core/timestamp.h"
#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/people/presence_map.h"
#include "models/rooms/room_state.h"
#include "models/signals/pickup_intents.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

namespace corvane::models {

// A patient a page referred to, remembered with when and (for placements) where.
class PatientRef {
public:
    PatientRef(int n, Timestamp since, QString name, std::optional<QString> room, Timestamp at)
        : _n(n), _since(since), _name(std::move(name)), _room(std::move(room)), _at(at) {}

    static PatientRef of(const Presence& patient, Timestamp at, const std::optional<QString>& room = std::nullopt);

    int n() const { return _n; }
    Timestamp since() const { return _since; }
    const QString& name() const { return _name; }
    const std::optional<QString>& room() const { return _room; }
    Timestamp at() const { return _at; }

    // "p<n>": where the patient's presence is kept.
    QString key() const;
    PatientRef copyWith(Timestamp at, const std::optional<QString>& room) const;
    QString toString() const;

    friend bool operator==(const PatientRef&, const PatientRef&) = default;

private:
    int _n;
    Timestamp _since;
    QString _name;
    std::optional<QString> _room;
    Timestamp _at;
};

struct NoEffect {
    QString toString() const { return QStringLiteral("NoEffect"); }
    friend bool operator==(const NoEffect&, const NoEffect&) = default;
};
struct AddToWaiting {
    QString room;
    QString toString() const;
    friend bool operator==(const AddToWaiting&, const AddToWaiting&) = default;
};
struct PlaceTaken {
    PatientRef patient;
    QString room;
    QString toString() const;
    friend bool operator==(const PlaceTaken&, const PlaceTaken&) = default;
};
struct ChooseTaken {
    QList<PatientRef> choices;
    QString room;
    QString toString() const;
    friend bool operator==(const ChooseTaken&, const ChooseTaken&) = default;
};
struct AlreadyThere {
    PatientRef patient;
    QString room;
    QString toString() const;
    friend bool operator==(const AlreadyThere&, const AlreadyThere&) = default;
};

using SentEffect = std::variant<NoEffect, AddToWaiting, PlaceTaken, ChooseTaken, AlreadyThere>;

QString sentEffectText(const SentEffect& effect);

// How long a taken patient stays placeable, and how long an added one is remembered.
inline constexpr std::chrono::minutes kTakenWindow{20};
inline constexpr std::chrono::minutes kAddedWindow{5};

// The list with the new reference: other patients' references no older than the
// window, oldest first, the newest 3 kept.
QList<PatientRef> rememberPatient(const QList<PatientRef>& refs, const PatientRef& ref, Timestamp now,
                                  std::chrono::minutes window = kTakenWindow);
// Taken references at most 20 minutes old whose patient is the same visit and
// still marked gone, oldest first.
QList<PatientRef> liveTaken(const QList<PatientRef>& taken, const PresenceMap& people, Timestamp now);
// The presence is a patient of that number whose visit began in the same millisecond.
bool sameVisit(const std::optional<Presence>& presence, const PatientRef& ref);
// The newest reference added to that room in the last 5 minutes whose patient is
// still waiting there.
std::optional<PatientRef> stillWaitingHint(const QList<PatientRef>& added, const PresenceMap& people,
                                           const QString& room, Timestamp now);

// The effect of one sent page; the first rule that applies decides.
SentEffect decideSentSignal(const QStringList& values, bool pagesPlacePatients, const QString& message, Timestamp now,
                            const PickupOverrides& overrides, const QList<PatientRef>& placed, const FloorPlan& plan,
                            const PresenceMap& people, const QStringList& roomNames,
                            const QMap<QString, RoomStateEntry>& roomStates, const QList<PatientRef>& taken);

}  // namespace corvane::models
