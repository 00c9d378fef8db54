#pragma once

// What the room list keeps of its own: collapsed groups, the selection, which
// chip row is open, the call picks, Locate and the located person, the label
// being typed, and the clock and overdue set of the last full build. It never
// holds office data.

#include "models/core/timestamp.h"

#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace corvane::widgets::room_list {

struct SelRoom {
    QString room;
    friend bool operator==(const SelRoom&, const SelRoom&) = default;
};
struct SelPerson {
    QString key;
    friend bool operator==(const SelPerson&, const SelPerson&) = default;
};
// What the pane shows; none is the third state.
using Sel = std::variant<SelRoom, SelPerson>;

struct RoomListState {
    QSet<QString> collapsed;
    std::optional<Sel> selection;
    std::optional<QString> stateChipsRoom;
    std::optional<QString> callChipsRoom;
    std::optional<QString> stateChipsPerson;
    std::optional<QString> moveChipsPerson;
    std::optional<QString> dayChipsPerson;
    std::optional<QString> composeWho;
    std::optional<QString> composeWhat;
    bool locating = false;
    std::optional<QString> locatedKey;
    QString labelText;
    std::optional<QString> labelFor;
    bool tickersOn = true;
    models::Timestamp clock;
    QSet<QString> overdueAtBuild;
    qint64 minuteAtBuild = 0;
    bool compact = false;

    bool roomSelected(const QString& room) const {
        return selection && std::holds_alternative<SelRoom>(*selection) && std::get<SelRoom>(*selection).room == room;
    }
    bool personSelected(const QString& key) const {
        return selection && std::holds_alternative<SelPerson>(*selection) && std::get<SelPerson>(*selection).key == key;
    }
    std::optional<QString> selectedPerson() const {
        if (!selection || !std::holds_alternative<SelPerson>(*selection)) return std::nullopt;
        return std::get<SelPerson>(*selection).key;
    }
    std::optional<QString> selectedRoom() const {
        if (!selection || !std::holds_alternative<SelRoom>(*selection)) return std::nullopt;
        return std::get<SelRoom>(*selection).room;
    }
};

}  // namespace corvane::widgets::room_list
