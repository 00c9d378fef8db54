#pragma once

// The host's state buttons per room or staff member, asked of the host once
// per host data.

#include "models/rooms/room_state.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QHash>
#include <QList>
#include <QString>

namespace corvane::widgets::room_list {

class StateButtonCache {
public:
    const QList<models::RoomStateButton>& of(const QString& name, const FloorViewInputs& in) const {
        auto it = _buttons.find(name);
        if (it == _buttons.end())
            it =
                _buttons.insert(name, in.stateButtonsFor ? in.stateButtonsFor(name) : QList<models::RoomStateButton>{});
        return *it;
    }
    void clear() { _buttons.clear(); }

private:
    mutable QHash<QString, QList<models::RoomStateButton>> _buttons;
};

}  // namespace corvane::widgets::room_list
