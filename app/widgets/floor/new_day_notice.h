#pragma once

// What the new-day question says, on the floor plan and in the room list.

#include <QString>

namespace corvane::widgets {

// The new-day question for `present` patients still on the plan (or on the
// list: `where`).
QString newDayNotice(const QString& noun, const QString& plural, int present,
                     const QString& where = QStringLiteral("plan"));

}  // namespace corvane::widgets
