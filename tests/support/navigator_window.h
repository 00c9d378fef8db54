#pragma once

// The window a screen is opened in by the screens' fixtures: a navigator filling
// it and a snack-bar messenger over it whose bars come and go within a millisecond.

#include <QSize>
#include <QWidget>

#include <memory>
#include <tuple>

namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::testing {

// Not shown yet: the caller gives the navigator its root first when it has one.
std::tuple<std::unique_ptr<QWidget>, ui::Navigator*, ui::SnackBarMessenger*> navigatorWindow(QSize size);

}  // namespace corvane::testing
