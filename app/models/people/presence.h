#pragma once

// A patient or staff member on the floor: where they are, since when, their
// state, the rooms they went through and a few timestamped marks. The reset
// marker records when the patient numbers were last reset.

#include "models/core/json_read.h"
#include "models/core/shared_record.h"
#include "models/core/timestamp.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace corvane::models {

enum class PresenceKind { patient, staff, reset };

// "patient", "staff" or "reset": the word used on the wire and on the device.
QString presenceKindCode(PresenceKind kind);
// The text trimmed and lower-cased compared with the three codes; none otherwise.
std::optional<PresenceKind> presenceKindFromCode(const QString& text);

// One finished stay; no room is the waiting area or off the plan.
class PresenceStop {
public:
    PresenceStop(std::optional<QString> room, Timestamp from, Timestamp to)
        : _room(std::move(room)), _from(from), _to(to) {}

    const std::optional<QString>& room() const { return _room; }
    Timestamp from() const { return _from; }
    Timestamp to() const { return _to; }

    Json toJson() const;
    static std::optional<PresenceStop> fromJson(const Json& value);

    // Room (cleaned for trails), "@", from and "~" to, in whole seconds since the epoch.
    QString code() const;
    static std::optional<PresenceStop> parse(const QString& code);

    friend bool operator==(const PresenceStop&, const PresenceStop&) = default;

private:
    std::optional<QString> _room;
    Timestamp _from;
    Timestamp _to;
};

class PresenceMark {
public:
    PresenceMark(QString label, Timestamp at) : _label(std::move(label)), _at(at) {}

    const QString& label() const { return _label; }
    Timestamp at() const { return _at; }

    Json toJson() const;
    static std::optional<PresenceMark> fromJson(const Json& value);

    // Label (cleaned for trails), "@" and the time in whole seconds since the epoch.
    QString code() const;
    static std::optional<PresenceMark> parse(const QString& code);

    friend bool operator==(const PresenceMark&, const PresenceMark&) = default;

private:
    QString _label;
    Timestamp _at;
};

struct PresenceData {
    PresenceKind kind = PresenceKind::patient;
    int n = 0;
    QString name;
    std::optional<QString> room;
    Timestamp since;
    Timestamp movedAt;
    bool gone = false;
    std::optional<QString> state;
    QString stateLabel;
    QList<PresenceStop> trail;
    QList<PresenceMark> marks;

    friend bool operator==(const PresenceData&, const PresenceData&) = default;
};

class Presence : public SharedRecord<PresenceData> {
public:
    // Trails and marks keep only this many of their newest entries.
    static constexpr int kMaxTrail = 12;
    static constexpr int kMaxMarks = 12;

    struct Changes {
        std::optional<QString> name{};
        std::optional<QString> room{};
        bool clearRoom = false;  // wins over `room`
        std::optional<Timestamp> movedAt{};
        std::optional<bool> gone{};
        std::optional<QString> state{};
        std::optional<QString> stateLabel{};
        std::optional<QList<PresenceStop>> trail{};
        std::optional<QList<PresenceMark>> marks{};
    };

    // An unnamed patient 0 at the epoch; exists so containers can hold presences.
    Presence();
    // Built by field name: `Presence({.kind = …, .n = …, .since = …, .movedAt = …})`.
    explicit Presence(PresenceData data);

    // The numbers-reset marker at the time.
    static Presence reset(Timestamp at);

    PresenceKind kind() const { return _d().kind; }
    int n() const { return _d().n; }
    const QString& name() const { return _d().name; }
    const std::optional<QString>& room() const { return _d().room; }
    Timestamp since() const { return _d().since; }
    Timestamp movedAt() const { return _d().movedAt; }
    bool gone() const { return _d().gone; }
    const std::optional<QString>& state() const { return _d().state; }
    const QString& stateLabel() const { return _d().stateLabel; }
    const QList<PresenceStop>& trail() const { return _d().trail; }
    const QList<PresenceMark>& marks() const { return _d().marks; }

    bool isPatient() const { return _d().kind == PresenceKind::patient; }
    bool isStaff() const { return _d().kind == PresenceKind::staff; }
    bool isReset() const { return _d().kind == PresenceKind::reset; }

    // "p12", "s:Reception" or "reset".
    QString key() const;
    // Staff and marker: the name; a patient: the name, else "#" and the number.
    QString display() const;
    // The state label, else the state id, else empty.
    QString stateWords() const;
    // The last mark's time, else `movedAt`.
    Timestamp stateSince() const;
    QString toString() const;

    // Kind, number and visit start never change; a state cannot be cleared here.
    Presence copyWith(const Changes& changes) const;
    // A blank label gives this presence itself.
    Presence withMark(const QString& label, Timestamp at) const;
    // A move records the finished stay unless the room stays the same or a
    // non-patient comes back onto the plan.
    Presence movedTo(const std::optional<QString>& room, Timestamp at) const;

    Json toJson() const;
    static std::optional<Presence> fromJson(const Json& value);

private:
    explicit Presence(std::shared_ptr<const PresenceData> d) : SharedRecord(std::move(d)) {}
};

size_t qHash(const Presence& presence, size_t seed = 0);

// Texts that travel in a presence tag: every ";" removed, then trimmed.
QString presenceSafe(const QString& text);
// Texts inside trail and mark codes: every "|", "@", "~" and ";" removed, then trimmed.
QString trailSafe(const QString& text);

}  // namespace corvane::models
