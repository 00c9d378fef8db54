#pragma once

#include <QSizeF>
#include <QString>

namespace corvane::services {

// The full working window, or the small frameless panel kept above others.
enum class WindowMode { normal, mini };

inline QString windowModeName(WindowMode mode) {
    return mode == WindowMode::mini ? QStringLiteral("mini") : QStringLiteral("normal");
}

// The smallest size the user can resize each mode to.
inline QSizeF minimumSizeOf(WindowMode mode) { return mode == WindowMode::mini ? QSizeF(160, 280) : QSizeF(560, 420); }

// The size a mode takes when nothing is stored for it.
inline QSizeF defaultSizeOf(WindowMode mode) { return mode == WindowMode::mini ? QSizeF(360, 340) : QSizeF(1280, 800); }

}  // namespace corvane::services
