#pragma once

// A press and a release as the window system delivers them: the press to the
// widget under the pointer, the release to the widget that took the press, or,
// when that one has gone meanwhile, to whatever is under the pointer then.

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace corvane::testing {

// The middle of `widget`, in its window.
inline QPoint windowPointOf(const QWidget* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

inline void windowPress(QWidget* window, QPoint at) {
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
}

inline void windowRelease(QWidget* window, QPoint at) {
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
}

}  // namespace corvane::testing
