/*
 * Draws a rounded, bordered panel behind a scroll area that fills it and scrolls only vertically.
 */
#include "widgets/room_list/list_panel.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::widgets::room_list {

ListPanel::ListPanel(const ListColors& colors, const QString& areaName, QWidget* parent)
    : QWidget(parent), _colors(colors) {
    auto* column = new QVBoxLayout(this);
    // Keeps the scroll area off the border line.
    column->setContentsMargins(1, 1, 1, 1);
    _area = new QScrollArea(this);
    _area->setObjectName(areaName);
    // The content follows the viewport's width, as there is no horizontal bar to reach the rest.
    _area->setWidgetResizable(true);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->viewport()->setAutoFillBackground(false);
    _area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(_area);
}

void ListPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_colors.border, 1));
    p.setBrush(_colors.panel);
    // The half-pixel inset centres the 1 px pen on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
}

}  // namespace corvane::widgets::room_list
