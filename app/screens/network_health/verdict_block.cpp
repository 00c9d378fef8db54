/*
 * Shows a verdict as two text labels over a painted box. setVerdict keeps the verdict and fills
 * the labels, and paintEvent draws the background, border and dot from the kept tone, placing the
 * dot by the headline's geometry.
 */
#include "screens/network_health/verdict_block.h"

#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::screens {

VerdictBlock::VerdictBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("verdict"));
    auto* row = new QHBoxLayout(this);
    // The left margin is 42 px: 16 up to the dot, 14 for the dot and 12 of gap. It must change
    // together with the ellipse in paintEvent, or the text and the dot drift apart or overlap.
    row->setContentsMargins(16 + 14 + 12, 12, 16, 12);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    _headline = widgets::adminLabel(QString(), ui::TextStyle::strong, QFont::Bold, this, true);
    _headline->setObjectName(QStringLiteral("verdictHeadline"));
    _detail = widgets::adminLabel(QString(), ui::TextStyle::small, QFont::Normal, this, true, widgets::secondaryText);
    _detail->setObjectName(QStringLiteral("verdictDetail"));
    column->addWidget(_headline);
    column->addWidget(_detail);
    row->addLayout(column, 1);
}

void VerdictBlock::setVerdict(const NetworkVerdict& verdict) {
    // Compared before _verdict is overwritten, since afterwards the old tone is gone. Only the
    // tone affects what this widget paints itself; the labels handle their own text.
    const bool toneChanged = verdict.tone != _verdict.tone;
    _verdict = verdict;
    if (_headline->text() != verdict.headline) _headline->setText(verdict.headline);
    if (_detail->text() != verdict.detail) _detail->setText(verdict.detail);
    if (toneChanged) update();
}

void VerdictBlock::paintEvent(QPaintEvent*) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    const QColor colour = verdictColour(_verdict.tone, theme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 px pen is centred on the path, so an inset of 1 px keeps the outer half of the border
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, theme.surfaces().panelTop);
    painter.setPen(QPen(colour, 2));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(16, _headline->geometry().center().y() - 7, 14, 14));
}

}  // namespace corvane::screens
