/*
 * Runs a raised button: input becomes a press animation, taps and long presses, and the label is
 * fitted to the face. Mouse and key handlers start the animation through _runTo(); its value,
 * shaped by a curve, moves the child and drives the painting. The look is painted by a layer, a
 * sibling widget kept right below the button, which must follow the button's place, visibility and
 * stacking. Label sizes are memoised and, in a group, reduced to a shared size. Callbacks may
 * delete the button, so nothing of it is touched after they return unless a guard says it still
 * exists.
 */
#include "widgets/corv_button.h"

#include "ui/curves.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/button_label.h"
#include "widgets/corv_button_layer.h"
#include "widgets/corv_button_paint.h"
#include "widgets/shrink_group.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

double corvPressedAmount(double controllerValue, bool releasing) {
    static const QEasingCurve press = ui::easeOutCurve();
    static const QEasingCurve release = ui::easeOutBackCurve();
    const double v = std::clamp(controllerValue, 0.0, 1.0);
    const double curved = releasing ? release.valueForProgress(v) : press.valueForProgress(v);
    // A back curve can run past 1, and the clamp keeps the face from being pushed beyond its fully
    // pressed position.
    return std::clamp(curved, 0.0, 1.0);
}

CorvButton::CorvButton(const QString& label, CorvStyleFor style, QWidget* parent)
    : QWidget(parent), _label(label), _style(std::move(style)) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by keyboard, not by click, so a mouse press does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(label);
    _c.setEasingCurve(QEasingCurve::Linear);  // the curves apply to the value
    connect(&_c, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _value = value.toDouble();
        _placeChild();
        _refreshLook();
    });
    // Reached when a run plays to its end. Stopping it early, as _runTo() does, emits no finished
    // signal, so an interrupted press does not report settled().
    connect(&_c, &QVariantAnimation::finished, this, [this] {
        _value = _c.endValue().toDouble();
        _placeChild();
        _refreshLook();
        emit settled();
    });
    _longPressTimer.setSingleShot(true);
    _longPressTimer.setInterval(kLongPressTimeout);
    connect(&_longPressTimer, &QTimer::timeout, this, &CorvButton::_fireLongPress);
    _syncLayer();
}

CorvButton::~CorvButton() {
    // The controller goes first so no tick reaches a half-destroyed button.
    _c.stop();
    // The layer is a child of the button's parent, so Qt does not delete it along with the button.
    // If the parent has already destroyed it, the pointer is null and the delete does nothing.
    delete _layer.data();
    if (_group) _group->remove(this);
}

void CorvButton::setLabel(const QString& label) {
    if (label == _label) return;
    // A name given in words ("Zoom in" for "+") stays; the label's own name follows it.
    if (accessibleName() == _label) setAccessibleName(label);
    _label = label;
    _labelChanged();
}

void CorvButton::setStyleFor(CorvStyleFor style) {
    _style = std::move(style);
    _refreshLook();
}

ui::CorvButtonStyle CorvButton::buttonStyle() const {
    // The lookup registers this button for repaints on a theme change.
    const ui::AppTheme theme = ui::AppThemeLookup::of(const_cast<CorvButton*>(this));
    // Without a style function the theme's neutral button is used.
    return _style ? _style(theme.buttons()) : theme.buttons().neutral;
}

void CorvButton::setOnLongPress(std::function<void()> onLongPress) {
    _onLongPress = std::move(onLongPress);
    // Removing the callback during a press also stops the running timer, so that press can still
    // end as a tap.
    if (!_onLongPress) _longPressTimer.stop();
}

void CorvButton::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    _refreshLook();
}

void CorvButton::setFontSize(double size) {
    _fontSize = size;
    _labelChanged();
}

void CorvButton::setMinFontSize(double size) {
    _minFontSize = size;
    _labelChanged();
}

void CorvButton::setFontWeight(QFont::Weight weight) {
    _fontWeight = weight;
    _labelChanged();
}

void CorvButton::setMinHeight(double height) {
    _minHeight = height;
    _labelChanged();
}

void CorvButton::setWrapWords(bool wrap) {
    _wrapWords = wrap;
    _labelChanged();
}

void CorvButton::setAutoSize(bool autoSize) {
    _autoSize = autoSize;
    _labelChanged();
}

// The button takes over the child and disposes of the former one later, from the event loop. A
// child takes the place of the label in painting and in the size hint; null brings the label back.
void CorvButton::setChild(QWidget* child) {
    if (_child == child) return;
    if (_child) _child->deleteLater();
    _child = child;
    if (child) {
        child->setParent(this);
        // Presses on the content are presses on the button.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->show();
    }
    _labelChanged();
}

void CorvButton::setGroup(ShrinkGroup* group) {
    if (_group == group) return;
    if (_group) {
        _group->remove(this);
        // Without this, changes in the former group would go on refreshing the button.
        disconnect(_group, nullptr, this, nullptr);
    }
    _group = group;
    if (group) {
        connect(group, &ShrinkGroup::changed, this, &CorvButton::_refreshLook);
        _labelChanged();
    }
}

void CorvButton::_reportFitSize() {
    // Only shown labels share a size: a hidden button (another step of the
    // board, a page held off screen) must not shrink the others.
    if (_group && _autoSize && !_child && isVisible() && faceRect().isValid()) _group->report(this, _ownFitSize());
}

void CorvButton::_labelChanged() {
    // The fit is reported first, so that a group can settle on a new shared size before the label
    // is painted again.
    _reportFitSize();
    updateGeometry();
    _placeChild();
    _refreshLook();
}

QRectF CorvButton::faceRect() const { return QRectF(rect()); }

// Both need an update: with a layer the button's own paint event draws nothing, and without one
// the button draws itself.
void CorvButton::_refreshLook() {
    update();
    if (_layer) _layer->update();
}

// Creates, moves or removes the layer to match the button's present state, so it can be called
// after any change. A button without a parent has no sibling to paint on: it loses its layer and
// paints in its own area.
void CorvButton::_syncLayer() {
    QWidget* parent = parentWidget();
    if (!parent) {
        delete _layer.data();
        return;
    }
    if (!_layer) {
        _layer = new CorvButtonLayer(this, parent);
    } else if (_layer->parentWidget() != parent) {
        _layer->setParent(parent);
    }
    // Larger than the button by the paint margins, which leaves room for what is drawn outside the
    // face.
    _layer->setGeometry(geometry().marginsAdded(kPaintMargins));
    // isHidden() reads the button's own flag. A button inside a hidden parent therefore keeps its
    // layer marked as shown, and both appear together with the parent.
    _layer->setVisible(!isHidden());
    _layer->stackUnder(this);
}

bool CorvButton::event(QEvent* event) {
    // The base class goes first, so visibility, parent and geometry have their new values when the
    // cases below read them.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
            _reportFitSize();
            _syncLayer();
            break;
        case QEvent::Hide:
            // A hidden button gives up its say in the shared size, which may let the remaining
            // labels grow. The Show case reports it again.
            if (_group) _group->remove(this);
            _syncLayer();
            break;
        case QEvent::ParentChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange: _syncLayer(); break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: _refreshLook(); break;
        default: break;
    }
    return handled;
}

QRectF CorvButton::_contentRect() const {
    return faceRect().adjusted(kContentMargin, kContentMargin, -kContentMargin, -kContentMargin);
}

QRectF CorvButton::pressedFaceRect() const {
    const double t = pressedAmount();
    const QRectF face = faceRect();
    // With a pressShrink of 0.1 and half a press, the scale is 0.95: a 200 x 60 face becomes 190 x
    // 57 around the same centre, then moves down by half the travel.
    const double scale = 1.0 - buttonStyle().finish.pressShrink * t;
    const QPointF c = face.center();
    QRectF out(c.x() - face.width() * scale / 2, c.y() - face.height() * scale / 2, face.width() * scale,
               face.height() * scale);
    return out.translated(0, buttonStyle().finish.pressTravel * t);
}

void CorvButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _reportFitSize();
    _placeChild();
}

void CorvButton::_placeChild() {
    if (!_child) return;
    const QRectF box = _contentRect();
    // The child gets the size it asks for, at least its minimum, but no more than the content box.
    const QSize hint = _child->sizeHint().expandedTo(_child->minimumSize()).boundedTo(box.size().toSize());
    QRect geometry(QPoint(0, 0), hint);
    geometry.moveCenter(box.center().toPoint());
    // A child widget cannot be scaled; it travels down with the face.
    const double travel = buttonStyle().finish.pressTravel * pressedAmount();
    _child->setGeometry(geometry.translated(0, int(std::lround(travel))));
}

// Starts from the present value, so a press or release that interrupts another does not restart
// from an end. The time shrinks with the distance: a release begun at 0.4 takes 40 percent of the
// full release time.
void CorvButton::_runTo(double target) {
    _c.stop();
    _releasing = target < 0.5;
    const double distance = std::abs(target - _value);
    const auto full = target > _value ? kPressDuration : kReleaseDuration;
    const int duration = int(std::lround(double(full.count()) * distance));
    // The value is already at the target, or so near that the time rounds to 0 ms. The end state
    // is set directly and settled() is emitted before this method returns, not later from the
    // animation.
    if (duration <= 0) {
        _value = target;
        _placeChild();
        _refreshLook();
        emit settled();
        return;
    }
    _c.setStartValue(_value);
    _c.setEndValue(target);
    _c.setDuration(duration);
    _c.start();
}

void CorvButton::_down() { _runTo(1.0); }

void CorvButton::_up() {
    // The release has to start before the tap, because the tap's callback may delete the button.
    _runTo(0.0);
    _tap();
}

void CorvButton::_tap() {
    // The callback may close the screen and so delete this button.
    const QPointer<CorvButton> self(this);
    if (_onPressed) _onPressed();
    if (self) emit tapped();
}

// Taps without the press animation and without touching the tracking state.
void CorvButton::accessiblePress() { _tap(); }

void CorvButton::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    // In this event a set flag means that the state has changed, not that it is now on. It is true
    // for selecting and deselecting alike.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void CorvButton::_cancel() { _runTo(0.0); }

void CorvButton::_fireLongPress() {
    // A press that has ended or been cancelled must not become a long press, even if the timer
    // still fires.
    if (!_tracking) return;
    // The tap turns into a long press: it is cancelled and never taps.
    _tracking = false;
    _cancel();
    const QPointer<CorvButton> self(this);
    if (_onLongPress) _onLongPress();
    if (self) emit longPressed();
}

void CorvButton::mousePressEvent(QMouseEvent* event) {
    // One mouse press is followed at a time. A press that is ignored is offered to the parent
    // widget.
    if (event->button() != Qt::LeftButton || _tracking) {
        event->ignore();
        return;
    }
    _tracking = true;
    _pressPos = event->position();
    _down();
    if (_onLongPress) _longPressTimer.start();
    event->accept();
}

void CorvButton::mouseMoveEvent(QMouseEvent* event) {
    if (!_tracking) return;
    const QPointF delta = event->position() - _pressPos;
    const bool dragged = std::hypot(delta.x(), delta.y()) > kTouchSlop;
    // Dragging too far or leaving the button ends the press for good: moving back does not revive
    // it, and the later release finds no tracking and does not tap.
    if (dragged || !rect().contains(event->position().toPoint())) {
        _tracking = false;
        _longPressTimer.stop();
        _cancel();
    }
}

void CorvButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_tracking) return;
    // The state is cleared before _up(), whose callback may delete the button or open something
    // that handles further events.
    _tracking = false;
    _longPressTimer.stop();
    _up();
}

// Enter comes as Space: the window's key rules (ui::KeyRules) turn one into the other.
void CorvButton::keyPressEvent(QKeyEvent* event) {
    const bool activator = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
    if (!activator) return QWidget::keyPressEvent(event);
    // Repeats from a held key are swallowed, so holding it gives one press. A key is also passed
    // over while the mouse holds the button, which keeps one gesture from tapping twice.
    if (!event->isAutoRepeat() && !_keyDown && !_tracking) {
        _keyDown = true;
        _down();
    }
    event->accept();
}

void CorvButton::keyReleaseEvent(QKeyEvent* event) {
    const bool activator = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
    if (!activator) return QWidget::keyReleaseEvent(event);
    // Taps only for a press this button saw itself. A key pressed elsewhere and released here,
    // after focus has moved, does nothing.
    if (!event->isAutoRepeat() && _keyDown) {
        _keyDown = false;
        _up();
    }
    event->accept();
}

void CorvButton::focusOutEvent(QFocusEvent* event) {
    // The key release will go to the widget that now has the focus, so the face must spring back
    // here or it would stay down.
    if (_keyDown) {
        _keyDown = false;
        _cancel();
    }
    QWidget::focusOutEvent(event);
}

void CorvButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) _labelChanged();
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A button disabled mid-press springs back and does not tap later.
        _tracking = false;
        _keyDown = false;
        _longPressTimer.stop();
        // At rest there is nothing to undo, and no needless settled() is sent.
        if (_value > 0) _cancel();
    }
}

QFont CorvButton::_labelFont(int pixelSize) const {
    QFont f = font();
    // Qt rejects pixel sizes of 0 and below, hence the lower bound.
    f.setPixelSize(std::max(1, pixelSize));
    f.setWeight(_fontWeight);
    return f;
}

// Joins the inputs that decide the fit and the line breaks. A new setting that affects either must
// be added here, or the memo would go on returning results for the old one.
QString CorvButton::_labelKey() const {
    const QSizeF box = _contentRect().size();
    return QStringLiteral("%1|%2x%3|%4|%5|%6|%7|%8|%9")
        .arg(_label)
        .arg(box.width())
        .arg(box.height())
        .arg(_fontSize)
        .arg(_minFontSize)
        .arg(int(_fontWeight))
        .arg(_wrapWords)
        .arg(_autoSize)
        .arg(font().key());
}

int CorvButton::_ownFitSize() const {
    // Fitting lays the text out at every size; animation ticks reuse the answer.
    const QString key = _labelKey();
    // A stored size of 0 means that the size has not been worked out for this key, as when
    // labelLinesShown() made the entry.
    if (_memo.key == key && _memo.ownSize > 0) return _memo.ownSize;
    const int max = int(std::lround(_fontSize));
    // A minimum above the maximum is lowered to it, so the label is not made larger than its
    // nominal size.
    const int min = std::min(max, int(std::lround(_minFontSize)));
    _memo =
        LabelMemo{key, fitLabelPixelSize(_label, _labelFont(max), max, min, _contentRect().size(), _wrapWords), 0, {}};
    return _memo.ownSize;
}

// The smaller of the own and the shared size wins: an own fit of 18 with a shared 14 gives 14.
// With a shared 20 it stays 18, so the label does not outgrow its own box.
int CorvButton::labelPixelSize() const {
    const int max = int(std::lround(_fontSize));
    if (!_autoSize) return max;
    const int own = _ownFitSize();
    if (_group) {
        if (const std::optional<int> shared = _group->size()) return std::min(own, *shared);
    }
    return own;
}

QStringList CorvButton::labelLinesShown() const {
    const int pixel = labelPixelSize();
    const QString key = _labelKey();
    // The pixel size is checked apart from the key, because a group can change it while all the
    // button's own inputs stay the same.
    if (_memo.key == key && _memo.linesPixel == pixel) return _memo.lines;
    const QStringList lines =
        labelLines(_label, _labelFont(pixel), _contentRect().width(), _autoSize ? _wrapWords : false);
    // For the same key the fitted size is kept and only the lines are replaced. Otherwise the
    // entry starts anew with both sizes unset.
    if (_memo.key != key) _memo = LabelMemo{key, 0, 0, {}};
    _memo.linesPixel = pixel;
    _memo.lines = lines;
    return lines;
}

// Asks for room for the label on one line at its full size, or for the child instead. Rounding up
// before the margins are added keeps a fraction of a pixel from being cut.
QSize CorvButton::sizeHint() const {
    const QFont font = _labelFont(int(std::lround(_fontSize)));
    double w = QFontMetricsF(font).horizontalAdvance(_label);
    double h = labelBlockHeight(1, font.pixelSize());
    if (_child) {
        const QSize child = _child->sizeHint().expandedTo(_child->minimumSize());
        w = child.width();
        h = child.height();
    }
    const QSizeF face(std::ceil(w) + 2 * kContentMargin, std::max(_minHeight, std::ceil(h) + 2 * kContentMargin));
    return face.toSize();
}

QSize CorvButton::minimumSizeHint() const {
    const QFont font = _labelFont(int(std::lround(_minFontSize)));
    // The label can shrink, wrap and end in an ellipsis, so three average characters at the
    // smallest size are enough as a lower limit.
    const double w = QFontMetricsF(font).averageCharWidth() * 3;
    const QSizeF face(std::ceil(w) + 2 * kContentMargin, _minHeight);
    return face.toSize();
}

void CorvButton::paintEvent(QPaintEvent*) {
    if (_layer) return;  // the layer paints the look
    QPainter painter(this);
    paintAt(painter, pressedAmount());
}

// The press amount is a parameter, so a caller can draw any stage without running the animation.
void CorvButton::paintAt(QPainter& painter, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const ui::CorvButtonStyle look = buttonStyle();
    const ui::ButtonFinish& finish = look.finish;
    const QRectF face = faceRect();
    if (face.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Multiplied rather than set, so an opacity already on the painter is kept: 0.8 becomes 0.4
    // for a disabled button.
    if (!isEnabled()) painter.setOpacity(painter.opacity() * 0.5);
    // Applied before the face and label are drawn, so both take part in the press; restore() at
    // the end undoes it.
    applyCorvPress(painter, face, finish, t);

    // At most one ring is drawn. The highlight comes before the style's own ring, and focus shows
    // when neither is set.
    std::optional<QColor> ring;
    if (_highlighted) {
        ring = QColor::fromRgba(kHighlightRing);
    } else if (look.ring) {
        ring = look.ring;
    } else if (hasFocus()) {
        // Keyboard focus borrows the highlight ring so it stays visible.
        ring = look.highlight;
    }
    paintCorvFace(painter, face, look, t, ring, _shadows);

    if (!_child) {
        // Font and lines must come from the same pixel size, or the breaks would not match the
        // glyphs drawn.
        const QFont font = _labelFont(labelPixelSize());
        const QStringList lines = labelLinesShown();
        paintLabel(painter, _contentRect(), lines, font, look.label,
                   LabelShadow{finish.labelShadow.color, finish.labelShadow.offset});
    }
    painter.restore();
}

}  // namespace corvane::widgets
