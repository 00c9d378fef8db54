#include "platform/qt_window_control.h"

namespace corvane::platform {

QtWindowControl::QtWindowControl(QWindow* window, QObject* parent) : QObject(parent), _window(window) {}

bool QtWindowControl::isAlwaysOnTop() const { return _window && _window->flags().testFlag(Qt::WindowStaysOnTopHint); }

bool QtWindowControl::isMinimized() const { return _window && _window->windowStates().testFlag(Qt::WindowMinimized); }

bool QtWindowControl::isFocused() const { return _window && _window->isActive(); }

}  // namespace corvane::platform
