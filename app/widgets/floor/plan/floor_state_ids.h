// Room-state ids the plan's drawing and input treat specially.
#pragma once

#include <QString>

namespace corvane::widgets {

inline const QString kBlocked = QStringLiteral("blocked");
inline const QString kInUse = QStringLiteral("inUse");

}  // namespace corvane::widgets
