#pragma once

// The state picker's content: the room's name, its states in rows (a tone bar,
// the label, a megaphone when the state alerts) and the hint where to edit them.

#include "models/rooms/room_state.h"

#include <QWidget>

namespace corvane::screens {

class RoomsPicker final : public QWidget {
    Q_OBJECT

public:
    // `width`: the width the state buttons are laid out in.
    RoomsPicker(const QString& room, const QList<models::RoomStateButton>& states, int width,
                QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void chosen(const corvane::models::RoomStateButton& state);
};

}  // namespace corvane::screens
