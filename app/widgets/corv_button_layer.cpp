/*
 * Paints a button's look on a larger widget by calling back into the button's own `paintAt` with
 * its current pressed amount, so no look state is kept here.
 */
#include "widgets/corv_button_layer.h"

#include "ui/theme/app_theme_scope.h"
#include "widgets/corv_button.h"

#include <QPainter>

namespace corvane::widgets {

CorvButtonLayer::CorvButtonLayer(CorvButton* button, QWidget* parent) : QWidget(parent), _button(button) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("corv-button-layer"));
}

void CorvButtonLayer::paintEvent(QPaintEvent*) {
    if (!_button) return;
    // Registers this layer too for repaints on a theme change.
    ui::AppThemeScope::maybeOf(this);
    QPainter painter(this);
    // The button draws from its own origin, so the painter moves 24 px right and 19 px down first.
    painter.translate(CorvButton::kPaintMargins.left(), CorvButton::kPaintMargins.top());
    _button->paintAt(painter, _button->pressedAmount());
}

}  // namespace corvane::widgets
