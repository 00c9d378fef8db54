#include "widgets/floor/plan/floor_viewport.h"

#include "models/people/staff_day.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_plan_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

namespace corvane::widgets::floor {

using models::FloorElement;
using models::Presence;

std::optional<GridLayout> gridLayout(QPointF pan, double zoom) {
    const double step = kGridCell * zoom;
    if (!(step >= kGridMinStep) || !std::isfinite(step)) return std::nullopt;
    auto first = [step, zoom](double p) {
        const double r = std::fmod(p + kGridCell / 2 * zoom, step);
        return r < 0 ? r + step : r;
    };
    if (!std::isfinite(pan.x()) || !std::isfinite(pan.y())) return std::nullopt;
    return GridLayout{step, QPointF(first(pan.x()), first(pan.y()))};
}

QString emptyPlanText(bool design) {
    if (design)
        return QStringLiteral(
            "An empty floor. Add each room from the row above, drag it into place,\nand lock the plan when it "
            "matches the office.");
    return QStringLiteral("No floor plan yet. Switch to Floor design to draw one.");
}

FloorViewport::FloorViewport(FloorPlanView& view) : QWidget(&view), _view(view) {
    setObjectName(QStringLiteral("floor-plan-viewport"));
    setAccessibleName(QStringLiteral("floor plan"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

const FloorColors& FloorViewport::_colors() {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    const int pack = int(theme.pack());
    if (!_colorCache || pack != _colorPack || theme.card().top != _colorKey) {
        _colorCache = FloorColors::of(theme);
        _colorPack = pack;
        _colorKey = theme.card().top;
    }
    return *_colorCache;
}

void FloorViewport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _view._layoutViewport(QSizeF(size()));
}

void FloorViewport::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const FloorColors& c = _colors();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(event->rect(), _view.palette().window());
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 9, 9);
    p.setClipPath(rounded);
    p.fillRect(event->rect(), c.viewport);
    _paintGrid(p, event->rect(), c);
    _paintPlan(p, event->region(), c);
    if (_view._stripVisible()) _paintStrip(p, c);
    _paintLifted(p, c);
    if (_view._data.plan.isEmpty()) _paintEmpty(p, c);
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 9, 9);
}

void FloorViewport::_paintGrid(QPainter& p, const QRect& exposed, const FloorColors& c) {
    const FloorViewState& s = _view._s;
    const std::optional<GridLayout> grid = gridLayout(s.pan, s.zoom);
    if (!grid) return;
    const double x0 = grid->origin.x() + std::ceil((exposed.left() - 2 - grid->origin.x()) / grid->step) * grid->step;
    const double y0 = grid->origin.y() + std::ceil((exposed.top() - 2 - grid->origin.y()) / grid->step) * grid->step;
    QList<QPointF> dots;
    for (double y = std::max(y0, grid->origin.y()); y <= exposed.bottom() + 2; y += grid->step)
        for (double x = std::max(x0, grid->origin.x()); x <= exposed.right() + 2; x += grid->step) dots.append({x, y});
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.grid, 2 * kGridDotRadius, Qt::SolidLine, Qt::RoundCap));
    p.drawPoints(dots.constData(), int(dots.size()));
    p.restore();
}

void FloorViewport::_paintPlan(QPainter& p, const QRegion& exposed, const FloorColors& c) {
    FloorPlanView& v = _view;
    const FloorViewState& s = v._s;
    const FloorTransform t{s.zoom, s.pan};
    const QList<FloorElement> shown = v._shownElements();
    const bool glowing = v.glowRunning();
    const double pulse = pulseValue(v.glowValue(), glowing);
    auto visible = [&](const QRectF& world, double reach) {
        const QRectF r(toView(t, world.topLeft() - QPointF(reach, reach)),
                       toView(t, world.bottomRight() + QPointF(reach, reach)));
        return exposed.intersects(r.toAlignedRect());
    };
    p.save();
    p.translate(s.pan);
    p.scale(s.zoom, s.zoom);
    p.setRenderHint(QPainter::Antialiasing);
    for (const FloorElement& e : shown) {
        // The glow halo and the outline reach beyond the box.
        if (!visible(QRectF(e.x(), e.y(), e.w(), e.h()), 40)) continue;
        const FloorElementLook look = v._elementLook(e, c);
        p.save();
        p.translate(e.x(), e.y());
        paintFloorElement(p, look, pulse);
        paintFloorElementLabels(p, look);
        p.restore();
    }
    const FloorTokenContext ctx = v._tokenContext(c);
    const std::optional<Presence> dragged = v._draggedPerson();
    const std::optional<double> glowValue = glowing ? std::optional<double>(v.glowValue()) : std::nullopt;
    for (const FloorElement& e : shown) {
        for (const FloorSlot& slot : slotsOf(v._drawn.value(e.name()), e)) {
            if (dragged && dragged->key() == slot.person.key()) continue;
            const bool lit = v._personLit(slot.person);
            if (!visible(tokenPaintBounds(slot.top, lit), 0)) continue;
            const auto remaining = patientRemaining(v._data, slot.person, ctx.now);
            paintToken(p, tokenLook(ctx, slot.person, lit, remaining, false, glowing), slot.top, glowValue, _glows);
        }
    }
    if (v.design() && s.selectedName) {
        for (const FloorElement& e : shown) {
            if (e.name() != *s.selectedName) continue;
            for (const FloorHandle& h : floorHandles(e, s.zoom)) {
                p.setPen(QPen(c.cardFace, 2 / s.zoom));
                p.setBrush(c.selection);
                p.drawRoundedRect(h.rect, 7 / s.zoom, 7 / s.zoom);
            }
        }
    }
    p.restore();
}

void FloorViewport::_paintStrip(QPainter& p, const FloorColors& c) {
    FloorPlanView& v = _view;
    const FloorViewState& s = v._s;
    const double top = height() - kStripHeight;
    const QRectF band(0, top, width(), kStripHeight);
    p.fillRect(band, c.row);
    const bool over = v._draggedPerson() && s.dragPoint && v._inStrip(*s.dragPoint);
    p.fillRect(QRectF(0, top, width(), over ? 3 : 1), over ? c.selection : c.border);
    const models::Timestamp now = v._now();
    const QList<Presence>& strip = v._stripMemo().people;
    // The label block, scaled down to fit 160 × 64.
    const StripTitle title = stripTitle(v._data, v._staff, now);
    QFont titleFont;
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::Bold);
    QFont subFont;
    subFont.setPixelSize(11);
    QFont nobodyFont;
    nobodyFont.setPixelSize(12);
    nobodyFont.setWeight(QFont::DemiBold);
    const QFontMetricsF tm(titleFont), sm(subFont), nm(nobodyFont);
    const double blockW = std::max({tm.horizontalAdvance(title.title), sm.horizontalAdvance(title.subtitle),
                                    strip.isEmpty() ? nm.horizontalAdvance(QStringLiteral("Nobody here")) : 0.0});
    const double blockH = tm.height() + sm.height() + (strip.isEmpty() ? 6 + nm.height() : 0);
    const double scale = std::min({1.0, kStripLabelWidth / std::max(blockW, 1.0), kStripLabelHeight / blockH});
    p.save();
    p.translate(16, top + 14);
    p.scale(scale, scale);
    p.setFont(titleFont);
    p.setPen(c.ink);
    p.drawText(QPointF(0, tm.ascent()), title.title);
    p.setFont(subFont);
    p.setPen(c.mutedText);
    p.drawText(QPointF(0, tm.height() + sm.ascent()), title.subtitle);
    if (strip.isEmpty()) {
        p.setFont(nobodyFont);
        p.setPen(c.faintText);
        p.drawText(QPointF(0, tm.height() + sm.height() + 6 + nm.ascent()), QStringLiteral("Nobody here"));
    }
    p.restore();
    const FloorTokenContext ctx = v._tokenContext(c);
    const std::optional<Presence> dragged = v._draggedPerson();
    const bool glowing = v.glowRunning();
    const std::optional<double> glowValue = glowing ? std::optional<double>(v.glowValue()) : std::nullopt;
    QFont captionFont;
    captionFont.setPixelSize(10);
    captionFont.setWeight(QFont::Bold);
    // Captions are 9.5 px: a 10 px font drawn at 0.95, as pixel sizes are whole.
    constexpr double kCaptionScale = 0.95;
    const QFontMetricsF cm(captionFont);
    for (int i = 0; i < strip.size(); ++i) {
        const Presence& person = strip.at(i);
        if (dragged && dragged->key() == person.key()) continue;
        const QPointF anchor = stripTokenTop(i, height());
        if (anchor.x() - kStripStep > width()) break;
        const bool lit = v._personLit(person);
        FloorTokenLook look = tokenLook(ctx, person, lit, patientRemaining(v._data, person, now), false, glowing);
        if (v._data.staffDays && person.isStaff()) {
            const models::StaffDayStatus status = v._data.staffDays->statusOf(person.name(), now);
            if (status == models::StaffDayStatus::notIn || status == models::StaffDayStatus::out ||
                status == models::StaffDayStatus::away)
                look.opacity = kFadedOpacity;
            const QString caption = models::staffDayCaption(*v._data.staffDays, person.name(), now, clockTime);
            p.save();
            p.translate(anchor.x() - 37, top + 1);
            p.scale(kCaptionScale, kCaptionScale);
            p.setFont(captionFont);
            p.setPen(v._data.staffDays->lunchOver(person.name(), now) ? c.emergency : c.mutedText);
            const double width = 74 / kCaptionScale;
            p.drawText(QRectF(0, 0, width, cm.height()), Qt::AlignHCenter | Qt::AlignTop,
                       cm.elidedText(caption, Qt::ElideRight, width));
            p.restore();
        }
        paintToken(p, look, anchor, glowValue, _glows);
    }
}

void FloorViewport::_paintLifted(QPainter& p, const FloorColors& c) {
    FloorPlanView& v = _view;
    const std::optional<Presence> dragged = v._draggedPerson();
    if (!dragged || !v._s.dragPoint) return;
    const FloorTokenContext ctx = v._tokenContext(c);
    const FloorTokenLook look = tokenLook(ctx, *dragged, v._personLit(*dragged),
                                          patientRemaining(v._data, *dragged, ctx.now), true, v.glowRunning());
    paintToken(p, look, *v._s.dragPoint - QPointF(0, 20), std::nullopt, _glows);
}

void FloorViewport::_paintEmpty(QPainter& p, const FloorColors& c) {
    QFont f;
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(c.faintText);
    const QString text = emptyPlanText(_view.design());
    const QRectF area = QRectF(rect()).adjusted(24, 24, -24, -24);
    const QFontMetricsF fm(f);
    const QStringList lines = text.split(u'\n');
    const double lineHeight = 16 * 1.4;
    double y = area.center().y() - lines.size() * lineHeight / 2;
    for (const QString& line : lines) {
        const QString shown = fm.elidedText(line, Qt::ElideRight, area.width());
        p.drawText(QRectF(area.left(), y, area.width(), lineHeight), Qt::AlignCenter, shown);
        y += lineHeight;
    }
}

bool FloorViewport::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto* touch = static_cast<QTouchEvent*>(event);
            for (const QEventPoint& point : touch->points()) {
                const int id = point.id() + 1;
                switch (point.state()) {
                    case QEventPoint::Pressed:
                        _view._onDown(id, point.position(), false, true, touch->modifiers());
                        break;
                    case QEventPoint::Updated: _view._onMove(id, point.position()); break;
                    case QEventPoint::Released: _view._onUp(id, point.position()); break;
                    default: break;
                }
            }
            // Taken here, so no mouse events are made from these touches.
            event->accept();
            return true;
        }
        case QEvent::TouchCancel: {
            auto* touch = static_cast<QTouchEvent*>(event);
            QList<int> ids;
            for (const auto& pointer : _view._s.pointers)
                if (pointer.first != kMousePointer) ids.append(pointer.first);
            for (const QEventPoint& point : touch->points()) ids.append(point.id() + 1);
            for (int id : ids) _view._onCancel(id);
            event->accept();
            return true;
        }
        case QEvent::NativeGesture: {
            // A touchpad pinch zooms about the fingers, as a wheel with Ctrl does.
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() != Qt::ZoomNativeGesture) return QWidget::event(event);
            const double factor = 1.0 + gesture->value();
            if (std::isfinite(factor) && factor > 0) _view._zoomAt(gesture->position(), factor);
            event->accept();
            return true;
        }
        default: return QWidget::event(event);
    }
}

void FloorViewport::mousePressEvent(QMouseEvent* event) {
    // Touches come as touch events; their synthesised mouse twins would be a second pointer.
    if (event->source() != Qt::MouseEventNotSynthesized) return;
    _view._onDown(kMousePointer, event->position(), true, event->buttons() == Qt::LeftButton, event->modifiers());
}

void FloorViewport::mouseMoveEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) return;
    _view._onMove(kMousePointer, event->position());
}

void FloorViewport::mouseReleaseEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) return;
    // The mouse is up only when its last button is released.
    if (event->buttons() != Qt::NoButton) return;
    _view._onUp(kMousePointer, event->position());
}

void FloorViewport::wheelEvent(QWheelEvent* event) {
    _view._onScroll(event->position(), wheelPixels(event->pixelDelta(), event->angleDelta()), event->modifiers());
    event->accept();
}

void FloorViewport::keyPressEvent(QKeyEvent* event) {
    if (_view._onKey(event->key(), event->isAutoRepeat(), event->modifiers() & Qt::KeypadModifier))
        event->accept();
    else
        event->ignore();
}

void FloorViewport::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

}  // namespace corvane::widgets::floor
