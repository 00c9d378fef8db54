#pragma once

// The emergency button of the plan, list, cards and history views: 72 wide,
// the medical cross and no label. The cards view's top row holds it at the right.

#include <QWidget>

#include <functional>

namespace corvane::screens {

// `open` pushes the emergency screen.
QWidget* makeViewEmergencyButton(std::function<void()> open, QWidget* parent = nullptr);

// The cards view: the emergency button's row (when there is one), an 8 gap, the
// room-state band. The row shows and hides with the button.
QWidget* makeCardsMain(QWidget* emergencyButton, QWidget* band, QWidget* parent = nullptr);

}  // namespace corvane::screens
