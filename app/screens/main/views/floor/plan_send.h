#pragma once

// Composing a page from the plan or the list: the board's values of one
// purpose, and the picks that a (room, What, Who) page makes on the board.

#include "models/board/board.h"
#include "models/board/board_selection.h"
#include "models/board/button_purpose.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::screens {

// Every button value of that purpose, trimmed, non-empty, each once, in board order.
QStringList boardValuesOf(const models::Board& board, models::ButtonPurpose purpose);

struct PlanPicks {
    models::Selections selections;
    QString composeText;
};

// The picks for a page to `room` with a What value and a Who value: one list
// per set, holding the Who, What and Where buttons found (an empty value finds
// nothing). None when the board has no Where button for the room.
std::optional<PlanPicks> planPicks(const models::Board& board, const QString& room, const QString& what,
                                   const QString& who);

}  // namespace corvane::screens
