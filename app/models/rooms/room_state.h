#pragma once

// What is going on in a room (or with a staff member or patient): the states a
// user can pick and the state a room is in now, with their timers.

#include "models/core/json_read.h"
#include "models/core/shared_record.h"
#include "models/core/timestamp.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace corvane::models {

struct RoomStateButtonData {
    QString id;
    QString label;
    int tone = 0;
    bool alerts = false;
    std::optional<std::chrono::seconds> countdown;

    friend bool operator==(const RoomStateButtonData&, const RoomStateButtonData&) = default;
};

// One selectable state. Built by field name, `RoomStateButton({.id = …, .label = …})`,
// and copied through `with`, which names only what changes: a field added to the
// payload is then kept by every copy and compared by the defaulted `==`.
class RoomStateButton : public SharedRecord<RoomStateButtonData> {
public:
    explicit RoomStateButton(RoomStateButtonData data) : SharedRecord(std::move(data)) {}

    // A copy with the fields `change` sets on the payload; the others are kept.
    template <typename Change>
    RoomStateButton with(Change&& change) const {
        RoomStateButtonData data = _d();
        std::forward<Change>(change)(data);
        return RoomStateButton(std::move(data));
    }

    const RoomStateButtonData& fields() const { return _d(); }
    const QString& id() const { return _d().id; }
    const QString& label() const { return _d().label; }
    // Index into the theme's room-state colours (taken modulo their number).
    int tone() const { return _d().tone; }
    // Setting this state alerts the other computers like a page.
    bool alerts() const { return _d().alerts; }
    // How long the state may last before it is overdue; none: no countdown.
    std::optional<std::chrono::seconds> countdown() const { return _d().countdown; }
};

struct RoomStateEntryData {
    QString stateId;
    QString label;
    Timestamp at;
    std::optional<std::chrono::seconds> timer;

    friend bool operator==(const RoomStateEntryData&, const RoomStateEntryData&) = default;
};

// The state a room is in now.
class RoomStateEntry : public SharedRecord<RoomStateEntryData> {
public:
    // A state id ending in "~t" and a positive whole number (turning~t600) is cut
    // there and the number becomes the timer in seconds, replacing `timer`.
    RoomStateEntry(Timestamp at, const QString& stateId, QString label,
                   std::optional<std::chrono::seconds> timer = std::nullopt);

    // Never carries a timer suffix.
    const QString& stateId() const { return _d().stateId; }
    // The label the state had when it was set.
    const QString& label() const { return _d().label; }
    Timestamp at() const { return _d().at; }
    std::optional<std::chrono::seconds> timer() const { return _d().timer; }

    // The state id, plus "~t" and the timer's seconds when there is a timer.
    QString wireId() const;

    // {"state": wire id, "label", "at": ISO-8601 UTC}
    Json toJson() const;
    // None unless a map with non-empty "state" and a parseable "at".
    static std::optional<RoomStateEntry> fromJson(const Json& value);

    // The first matching button's label, else the own label when not empty, else the id.
    QString labelIn(const QList<RoomStateButton>& buttons) const;
    std::optional<int> toneIn(const QList<RoomStateButton>& buttons) const;
    // `at` plus the own timer, else plus the matching button's countdown; else none.
    std::optional<Timestamp> deadlineIn(const QList<RoomStateButton>& buttons) const;
};

// The room-state setup of an account.
class RoomStateConfig {
public:
    RoomStateConfig() = default;
    RoomStateConfig(QList<RoomStateButton> buttons, std::optional<QString> channel,
                    std::optional<QString> roomColumnTitle)
        : _buttons(std::move(buttons)), _channel(std::move(channel)), _roomColumnTitle(std::move(roomColumnTitle)) {}

    const QList<RoomStateButton>& buttons() const { return _buttons; }
    // The channel room-state changes and people's moves are sent on.
    const std::optional<QString>& channel() const { return _channel; }
    // The title of the board column whose buttons are the rooms.
    const std::optional<QString>& roomColumnTitle() const { return _roomColumnTitle; }

    friend bool operator==(const RoomStateConfig&, const RoomStateConfig&) = default;

private:
    QList<RoomStateButton> _buttons;
    std::optional<QString> _channel;
    std::optional<QString> _roomColumnTitle;
};

// The clock text of a remaining time, negative when overdue: "4:05", "1:02:09",
// "+0:42". A running countdown rounds its seconds up, an overdue one cuts them.
QString countdownText(std::chrono::microseconds remaining);

// Typed seconds from 1 to 43200 (12 h); anything else is none.
std::optional<std::chrono::seconds> countdownFromSeconds(const std::optional<QString>& text);

// The first button with the id, if any.
std::optional<RoomStateButton> buttonWithId(const QList<RoomStateButton>& buttons, const QString& id);

// The prefix, "s" and the first number from the number of buttons on that no
// button uses as its id.
QString newRoomStateId(const QList<RoomStateButton>& buttons, const QString& prefix);

// `at` moved by `by`, held at the ends of the representable range.
Timestamp timestampPlus(Timestamp at, std::chrono::microseconds by);

}  // namespace corvane::models
