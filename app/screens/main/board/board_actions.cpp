/*
 * Arranges Send, Clear and the emergency button as a bar or a column, and moves them into a scroll
 * pane when there is too little height. Setters that affect the arrangement store their value and
 * call _place(), which works everything out afresh from the current size and flags, as a resize
 * also does. Buttons can therefore change parent during their life, so their position should be
 * set only through _place().
 */
#include "screens/main/board/board_actions.h"

#include "widgets/board/board_button_spec.h"
#include "widgets/board/board_scroll_pane.h"
#include "widgets/corv_button.h"
#include "widgets/medical_cross.h"

#include <QResizeEvent>

namespace corvane::screens {

namespace {

void applyActionLook(widgets::CorvButton* button) {
    button->setFontSize(22);
    button->setMinFontSize(12);
    button->setMinHeight(56);
    button->setWrapWords(true);
    button->setAutoSize(true);
}

// Qt hides a widget when its parent changes, so visibility has to be set after setParent().
// Without a rectangle the widget is hidden and keeps its old geometry.
void placeAt(QWidget* widget, QWidget* parent, const std::optional<QRectF>& rect) {
    if (widget->parentWidget() != parent) widget->setParent(parent);
    widget->setVisible(rect.has_value());
    if (rect) widget->setGeometry(widgets::snappedRect(*rect));
}

}  // namespace

BoardActions::BoardActions(widgets::ShrinkGroup* group, QWidget* parent)
    : QWidget(parent),
      _send(new widgets::CorvButton(
          QStringLiteral("Send"), [](const ui::AppButtons& b) { return b.send; }, this)),
      _clear(new widgets::CorvButton(
          QStringLiteral("Clear"), [](const ui::AppButtons& b) { return b.clear; }, this)),
      _emergency(new widgets::CorvButton(
          QString(), [](const ui::AppButtons& b) { return b.emergency; }, this)),
      _scroll(new widgets::BoardScrollPane(this)) {
    setObjectName(QStringLiteral("board-actions"));
    _scroll->setObjectName(QStringLiteral("board-actions-scroll"));
    _scroll->hide();
    _send->setObjectName(QStringLiteral("board-send"));
    _clear->setObjectName(QStringLiteral("board-clear"));
    _emergency->setObjectName(QStringLiteral("board-emergency"));
    // The button shows a cross and has no label text, so a screen reader needs this name.
    _emergency->setAccessibleName(QStringLiteral("Emergency"));
    for (auto* button : {_send, _clear, _emergency}) applyActionLook(button);
    // Only the two buttons with text join the shrink group; the emergency button has no text to
    // shrink.
    _send->setGroup(group);
    _clear->setGroup(group);
    _emergency->setFontWeight(QFont::DemiBold);
    // The cross gets its colour as a plain value here, which is why _recolourCross() must renew it
    // when the widget is shown or the palette changes.
    _emergency->setChild(new widgets::MedicalCross(40, _emergency->buttonStyle().label));
    setCompact(false);
}

void BoardActions::setOnSend(std::function<void()> onSend) { _send->setOnPressed(std::move(onSend)); }
void BoardActions::setOnClear(std::function<void()> onClear) { _clear->setOnPressed(std::move(onClear)); }
void BoardActions::setOnEmergency(std::function<void()> onEmergency) {
    _emergency->setOnPressed(std::move(onEmergency));
}

// `none` hides the whole widget. _place() still runs then and uses the column layout, since it
// tells only `bar` apart.
void BoardActions::setForm(widgets::ActionsPlacement form) {
    if (_form == form) return;
    _form = form;
    setVisible(form != widgets::ActionsPlacement::none);
    _place();
}

void BoardActions::setShowSend(bool show) {
    if (_showSend == show) return;
    _showSend = show;
    _place();
}

void BoardActions::setSendLabel(const QString& label) {
    if (_send->label() != label) _send->setLabel(label);
}

void BoardActions::setClearLabel(const QString& label) {
    if (_clear->label() != label) _clear->setLabel(label);
}

void BoardActions::setEmergencyHidden(bool hidden) {
    if (_emergencyHidden == hidden) return;
    _emergencyHidden = hidden;
    _place();
}

// Changes only the weight of Send and Clear; the emergency button keeps the DemiBold set in the
// constructor.
void BoardActions::setCompact(bool compact) {
    const auto weight = QFont::Weight(widgets::_labelWeight(compact));
    _send->setFontWeight(weight);
    _clear->setFontWeight(weight);
}

QSize BoardActions::sizeHint() const {
    return _form == widgets::ActionsPlacement::bar ? QSize(300, 56) : QSize(110, 300);
}

void BoardActions::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void BoardActions::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _recolourCross();
}

void BoardActions::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) _recolourCross();
}

void BoardActions::_recolourCross() {
    // The cast gives null if the button's child is something other than the cross, and then
    // nothing is recoloured.
    if (auto* cross = qobject_cast<widgets::MedicalCross*>(_emergency->child()))
        cross->setColor(_emergency->buttonStyle().label);
}

// Places every button for the present size. The layout functions return a rectangle for each
// button to show and, if the space is too short, a viewport for the scroll pane; that viewport
// decides which of the two branches runs.
void BoardActions::_place() {
    const bool emergency = !_emergencyHidden;
    const widgets::ActionsGeometry g = _form == widgets::ActionsPlacement::bar
                                           ? widgets::actionsBarLayout(width(), height(), _showSend, emergency)
                                           : widgets::actionsColumnLayout(width(), height(), _showSend, emergency);
    if (!g.scrollViewport) {
        // The pane lets go of its content before the buttons are taken back as direct children of
        // this widget.
        _scroll->setContent({}, 0);
        _scroll->hide();
        placeAt(_send, this, g.send);
        placeAt(_clear, this, g.clear);
        placeAt(_emergency, this, g.emergency);
        return;
    }
    // Too short: Send and Clear scroll, and the emergency button with them
    // unless it keeps its place below.
    const bool allScroll = height() < (emergency ? 112 : 48);
    QList<widgets::BoardScrollPane::Placed> scrolled;
    if (g.send) scrolled.append({_send, *g.send});
    scrolled.append({_clear, g.clear});
    if (g.emergency && allScroll) scrolled.append({_emergency, *g.emergency});
    _scroll->setGeometry(widgets::snappedRect(*g.scrollViewport));
    _scroll->show();
    _scroll->setContent(scrolled, g.scrollContentHeight);
    // A button missing from the scrolled list is not placed by the pane, so it must be hidden or
    // placed here. An emergency button that scrolls needs neither, as it was handed over above.
    if (!g.send) _send->hide();
    if (!g.emergency)
        _emergency->hide();
    else if (!allScroll)
        placeAt(_emergency, this, g.emergency);
}

}  // namespace corvane::screens
