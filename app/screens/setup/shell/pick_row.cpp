/*
 * Draws a two-line button row by hand: the title in the upper half and the muted subtitle in the
 * lower, over a highlight while the mouse is on it. Clicks are left to QAbstractButton, which also
 * holds the title as its text.
 */
#include "screens/setup/shell/pick_row.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QPainter>

namespace corvane::screens::setup {

PickRow::PickRow(const QString& title, const QString& subtitle, PickRowLook look, QWidget* parent)
    : QAbstractButton(parent), _subtitle(subtitle), _look(look) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(_look.height);
}

QSize PickRow::sizeHint() const { return {_look.widthHint, _look.height}; }

void PickRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto theme = ui::AppThemeLookup::of(this);
    // Measures with the painter's current font, so each setFont must come before the call that
    // fits its line.
    const auto fitted = [&](const QString& line, const QRect& box) {
        return _look.elide ? painter.fontMetrics().elidedText(line, Qt::ElideRight, box.width()) : line;
    };
    const int side = _look.sidePadding;
    const int end = _look.endPadding;
    if (underMouse()) painter.fillRect(rect(), theme.surfaces().panelTop);
    painter.setFont(ui::textFont(ui::TextStyle::lead, font(), QFont::Normal));
    painter.setPen(theme.surfaces().text);
    const QRect top = rect().adjusted(side, end, -side, -rect().height() / 2);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignBottom, fitted(text(), top));
    painter.setFont(ui::textFont(ui::TextStyle::small, font()));
    painter.setPen(theme.surfaces().textMuted);
    // With height 48 and end padding 4, the title's box ends 24 pixels down and this one starts at
    // 26.
    const QRect bottom = rect().adjusted(side, rect().height() / 2 + 2, -side, -end);
    painter.drawText(bottom, Qt::AlignLeft | Qt::AlignTop, fitted(_subtitle, bottom));
}

// The highlight is decided at paint time, so entering and leaving must each ask for a repaint.
void PickRow::enterEvent(QEnterEvent*) { update(); }

void PickRow::leaveEvent(QEvent*) { update(); }

}  // namespace corvane::screens::setup
