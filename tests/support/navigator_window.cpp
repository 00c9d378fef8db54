/*
 * Makes a window whose navigator fills it to the edges, with a messenger on the same window. The
 * caller owns only the window: the navigator and messenger come as plain pointers, to be used no
 * longer than it lives.
 */
#include "support/navigator_window.h"

#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QVBoxLayout>

#include <chrono>

namespace corvane::testing {

std::tuple<std::unique_ptr<QWidget>, ui::Navigator*, ui::SnackBarMessenger*> navigatorWindow(QSize size) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new ui::Navigator(window.get());
    column->addWidget(navigator);
    auto* messenger = new ui::SnackBarMessenger(
        window.get(), ui::SnackBarTimings{std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    return {std::move(window), navigator, messenger};
}

}  // namespace corvane::testing
