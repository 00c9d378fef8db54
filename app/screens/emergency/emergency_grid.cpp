#include "screens/emergency/emergency_grid.h"

#include "ui/focus_guard.h"
#include "widgets/corv_button.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace corvane::screens {

EmergencyGridGeometry emergencyGrid(int count, double availableWidth, double availableHeight) {
    EmergencyGridGeometry g;
    if (count <= 0) return g;
    g.rows = (count + 1) / 2;
    g.gridWidth = std::clamp(availableWidth, 0.0, kEmergencyGridMaxWidth);
    const double heightFill = std::max(1.0, (availableHeight - 2 - (g.rows - 1) * kEmergencyGridGap) / double(g.rows));
    g.cellWidth = (g.gridWidth - kEmergencyGridGap) / 2;
    g.ratio = g.cellWidth > 0 ? g.cellWidth / heightFill : 1.6;
    g.ratio = std::max(kEmergencyMinRatio, g.ratio);
    // A window narrower than the gap still draws something to tap.
    const double width = std::max(0.0, g.cellWidth);
    // Never below the button's minimum height of 56.
    g.cellHeight = std::max(56.0, width > 0 ? width / g.ratio : heightFill);
    const double left = std::max(0.0, (availableWidth - g.gridWidth) / 2);
    for (int i = 0; i < count; ++i) {
        const int row = i / 2;
        const int column = i % 2;
        g.cells << QRectF(left + column * (width + kEmergencyGridGap), row * (g.cellHeight + kEmergencyGridGap), width,
                          g.cellHeight);
    }
    g.contentHeight = g.rows * g.cellHeight + (g.rows - 1) * kEmergencyGridGap;
    return g;
}

EmergencyGrid::EmergencyGrid(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("emergency-grid"));
    // A Tab stop of its own (arrow keys scroll it): a screen reader names it.
    setAccessibleName(QStringLiteral("Emergency buttons"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    _content = new QWidget;
    setWidget(_content);
    // The scroll area fills its widget by default; the screen shows through instead.
    _content->setAutoFillBackground(false);
}

void EmergencyGrid::setLabels(const QStringList& labels, const std::function<void(const QString&)>& onTap) {
    if (labels == _labels && _buttons.size() == labels.size()) return;
    qDeleteAll(_buttons);
    _buttons.clear();
    _labels = labels;
    for (int i = 0; i < labels.size(); ++i) {
        const QString label = labels.at(i);
        auto* button = new widgets::CorvButton(
            label, [](const ui::AppButtons& b) { return b.emergency; }, _content);
        button->setObjectName(QStringLiteral("emergency-button-") + QString::number(i));
        button->setFontSize(24);
        button->setMinFontSize(12);
        button->setFontWeight(QFont::DemiBold);
        button->setWrapWords(true);
        button->setMinHeight(56);
        button->setAutoSize(false);
        button->setOnPressed([onTap, label] { onTap(label); });
        // Each sends an emergency: never where the focus falls back to.
        ui::FocusGuard::setActing(button);
        button->setEnabled(!_sending);
        button->show();
        _buttons << button;
    }
    _place();
}

void EmergencyGrid::setSending(bool sending) {
    _sending = sending;
    // The focused button goes first: the focus goes to the screen (the window's focus
    // rule), not along the row to the next one and on to Back.
    for (widgets::CorvButton* button : _buttons) button->setEnabled(!sending);
}

void EmergencyGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _place();
}

void EmergencyGrid::_place() {
    const QSize area = viewport()->size();
    const EmergencyGridGeometry g = emergencyGrid(int(_buttons.size()), area.width(), area.height());
    double bottom = 0;
    for (int i = 0; i < _buttons.size(); ++i) {
        const QRectF cell = g.cells.value(i);
        const double height = cell.height();
        const QRect rect(int(std::lround(cell.x())), int(std::lround(cell.y())), int(std::lround(cell.width())),
                         int(std::lround(height)));
        _buttons.at(i)->setGeometry(rect);
        bottom = std::max(bottom, double(rect.bottom() + 1));
    }
    _content->resize(area.width(), int(std::ceil(std::max(bottom, g.contentHeight))));
}

}  // namespace corvane::screens
