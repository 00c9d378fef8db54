#include "widgets/floor/plan/floor_viewport.h"

#include "models/people/staff_day.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_draft_painter.h"
#include "widgets/floor/plan/floor_key_stops.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_plan_state.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

using models::FloorElement;
using models::Presence;

QString emptyPlanText(bool design) {
    if (design)
        return QStringLiteral(
            "An empty floor. Add each room from the row above, drag it into place,\nand lock the plan when it "
            "matches the office.");
    return QStringLiteral("No floor plan yet. Switch to Floor design to draw one.");
}

FloorViewport::FloorViewport(QWidget& owner, const FloorPlanState& state, FloorViewportInput& input)
    : QWidget(&owner), _owner(owner), _state(state), _input(input) {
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
        ++_layerGeneration;
        _colorCache = FloorColors::of(theme);
        _colorPack = pack;
        _colorKey = theme.card().top;
    }
    return *_colorCache;
}

void FloorViewport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _input.viewportResized(QSizeF(size()));
}

void FloorViewport::setCachedPainting(bool on) {
    if (_cached == on) return;
    // The kept picture stays: the next cached frame brings it up to date as any frame does.
    _cached = on;
    update();
}

void FloorViewport::dropLayers() {
    ++_layerGeneration;
    update();
}

void FloorViewport::setGesturing(bool on) {
    if (_gesturing == on) return;
    _gesturing = on;
    if (on) return;
    // At rest the plan is drawn as it is, sharp and exact.
    _gesture.stop();
    update();
}

void FloorViewport::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden plan keeps no pictures of itself.
    _layers.clear();
    _gesture.clear();
    _strip.clear();
}

QPainterPath FloorViewport::_framePath() const { return floorFramePath(QSizeF(size())); }

QRect FloorViewport::_viewBox(const QRectF& world, double reach) const {
    const FloorCamera& s = _state.camera();
    const FloorTransform t{s.zoom, s.pan};
    const QRectF r(toView(t, world.topLeft() - QPointF(reach, reach)),
                   toView(t, world.bottomRight() + QPointF(reach, reach)));
    // Only what falls in the view matters; a huge plan stays in int range.
    const QRectF shown = r.intersected(QRectF(rect()).adjusted(-8, -8, 8, 8));
    if (shown.isEmpty()) return {};
    // Antialiased edges and hinted text may spill a pixel or two.
    return shown.toAlignedRect().adjusted(-2, -2, 2, 2);
}

QList<FloorLayerElement> FloorViewport::_elementItems(const QList<FloorElement>& shown, const FloorColors& c,
                                                      const QRegion& within) const {
    const FloorPlanState& v = _state;
    const double pulse = pulseValue(v.glowValue(), v.glowRunning());
    QList<FloorLayerElement> items;
    for (const FloorElement& e : shown) {
        const bool live = v.gesture().liveElement && v.gesture().liveElement->name() == e.name();
        std::optional<FloorElementLook> look;
        if (live) look = v.scene().elementLook(e, c);
        // Only a hallway reaches past the common reach (across its cuts' gaps): a room's cuts are not looked up.
        const double reach = e.isHall()
                                 ? v.scene().elementReach(e, live ? look->cuts : v.scene().cuts().value(e.name()))
                                 : v.scene().elementReach(e, {});
        const QRect bounds = _viewBox(QRectF(e.x(), e.y(), e.w(), e.h()), reach);
        if (bounds.isEmpty() || (!within.isEmpty() && !within.intersects(bounds))) continue;
        if (!look) look = v.scene().elementLook(e, c);
        items.append(FloorLayerElement{std::move(*look), pulse, bounds});
    }
    return items;
}

QList<FloorLayerToken> FloorViewport::_tokenItems(const QList<FloorElement>& shown, const FloorColors& c,
                                                  const QRegion& within) const {
    const FloorPlanState& v = _state;
    const FloorTokenContext ctx = v.scene().tokenContext(c);
    const std::optional<Presence> dragged = v.draggedPerson();
    const bool glowing = v.glowRunning();
    const std::optional<double> glowValue = glowing ? std::optional<double>(v.glowValue()) : std::nullopt;
    // A token's paint reaches this far around its anchor at most.
    const double reach = tokenPaintBounds(QPointF(), true).width();
    QList<FloorLayerToken> items;
    for (const FloorElement& e : shown) {
        const auto drawn = v.scene().drawn().constFind(e.name());
        if (drawn == v.scene().drawn().constEnd() || drawn->isEmpty()) continue;
        const QRect box = _viewBox(QRectF(e.x(), e.y(), e.w(), e.h()), reach);
        if (box.isEmpty() || (!within.isEmpty() && !within.intersects(box))) continue;
        for (const FloorSlot& slot : slotsOf(*drawn, e)) {
            if (dragged && dragged->key() == slot.person.key()) continue;
            const bool lit = v.scene().personLit(slot.person);
            const QRect bounds = _viewBox(tokenPaintBounds(slot.top, lit), 0);
            if (bounds.isEmpty() || (!within.isEmpty() && !within.intersects(bounds))) continue;
            const auto remaining = patientRemaining(v.data(), slot.person, ctx.now);
            items.append(FloorLayerToken{tokenLook(ctx, slot.person, lit, remaining, false, glowing), slot.top,
                                         glowValue, bounds});
        }
    }
    return items;
}

FloorRingFrame FloorViewport::_picture(const FloorColors& c, const QList<FloorElement>& shown) {
    const FloorCamera& s = _state.camera();
    // A selection in design draws the picture whole: a tap is rare, and a repaint of
    // the selected room alone was seen to differ from a whole frame by a colour step.
    const QString selection = _state.design() ? _state.selection().selectedName.value_or(QString()) : QString();
    const FloorLayerKey key{size(), devicePixelRatioF(), s.zoom, s.pan, _layerGeneration, selection};
    const FloorTransform now{s.zoom, s.pan};
    if (_gesturing && !_gesture.fits(key) && _layers.key()) {
        FloorLayerKey kept = *_layers.key();
        kept.zoom = key.zoom;
        kept.pan = key.pan;
        if (kept == key) _gesture.start(_layers.picture(), *_layers.key(), &_layers);
    }
    if (_gesturing && _gesture.fits(key)) {
        std::optional<QList<FloorLayerElement>> elements;
        std::optional<QList<FloorLayerToken>> tokens;
        return _gesture.frame(now, [&](QPainter& painter, const QRegion& area, const FloorTransform& at, bool draft) {
            // Worked out once a step, only for what reaches the boxes it uncovers.
            if (!elements) elements = _elementItems(shown, c, _gesture.lastRepaint());
            if (!tokens) tokens = _tokenItems(shown, c, _gesture.lastRepaint());
            _paintFloor(painter, area, c, *elements, at, !draft, &*tokens);
        });
    }
    const QImage& picture = _layers.update(
        key, _elementItems(shown, c), _tokenItems(shown, c),
        [this, &c, now](QPainter& painter, const QRegion& area) {
            _paintFloor(painter, area, c, _layers.elements(), now);
        },
        [this, now](QPainter& painter, const QRegion& area) {
            _paintTokens(painter, area, _layers.tokens(), true, now);
        });
    if (_gesturing)
        _gesture.start(picture, key, &_layers);
    else
        _gesture.prepare(picture);
    return {picture, QPoint()};
}

void FloorViewport::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const FloorColors& c = _colors();
    const QList<FloorElement> shown = _state.scene().shownElements();
    if (_cached) {
        floorRingCopy(p, _picture(c, shown), event->region());
    } else {
        const FloorTransform now{_state.camera().zoom, _state.camera().pan};
        _paintFloor(p, event->region(), c, _elementItems(shown, c), now);
        _paintTokens(p, event->region(), _tokenItems(shown, c), false, now);
    }
    p.setClipPath(_framePath());
    _paintHandles(p, c);
    // A glow frame that leaves the strip alone skips its text layout; Qt would clip it all away.
    // The band reaches up as far as a lit strip token's halo does.
    const double stripTop =
        std::min(height() - kStripHeight, tokenPaintBounds(stripTokenTop(0, height()), true).top()) - 2;
    const QRect stripBand(0, int(std::floor(stripTop)), width(), height() - int(std::floor(stripTop)));
    if (_state.scene().stripVisible() && event->region().intersects(stripBand)) _paintStrip(p, c);
    _paintLifted(p, c);
    if (_state.data().plan.isEmpty()) _paintEmpty(p, c);
    _paintKeyRing(p);
    p.setClipping(false);
    _border.paint(p, size(), c.border);
}

void FloorViewport::_paintFloor(QPainter& p, const QRegion& area, const FloorColors& c,
                                const QList<FloorLayerElement>& elements, const FloorTransform& at, bool detail,
                                const QList<FloorLayerToken>* tokens) {
    // Box by box: a filled bounding box of boxes far apart costs the view between them.
    for (const QRect& r : area) p.fillRect(r, _owner.palette().window());
    p.setClipPath(_framePath());
    if (detail) {
        for (const QRect& r : area) p.fillRect(r, c.viewport);
    } else {
        // In bands: under the frame's rounded clip a tall fill goes to Qt's worker threads.
        FloorDraftFills ground;
        for (const QRect& r : area) ground.append({QRectF(r), c.viewport});
        fillFloorDraft(p, ground);
    }
    // The grid's dots and the rooms share one antialiased state: turning it on rasterizes the
    // frame's clip again, over the whole view's height. A draft grid is drawn without.
    if (!detail) _paintGrid(p, area, c, at, elements, detail);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (detail) _paintGrid(p, area, c, at, elements, detail);
    p.translate(at.pan);
    p.scale(at.zoom, at.zoom);
    for (const FloorLayerElement& item : elements) {
        if (!area.intersects(item.bounds)) continue;
        const FloorElement& e = item.look.element;
        p.save();
        p.translate(e.x(), e.y());
        if (detail) {
            paintFloorElement(p, item.look, item.pulse);
            paintFloorElementLabels(p, item.look);
        } else {
            paintFloorElementDraft(p, item.look, item.pulse);
        }
        p.restore();
    }
    // The painter stands as _paintTokens sets it (antialiased, the frame's clip, the plan's scale):
    // the clip is not rasterized again for them.
    if (tokens) _paintTokenItems(p, area, *tokens, detail);
    p.restore();
}

void FloorViewport::_paintTokens(QPainter& p, const QRegion& area, const QList<FloorLayerToken>& tokens,
                                 bool clipToFrame, const FloorTransform& at, bool detail) {
    p.save();
    // The frame's clip is rasterized once, antialiased as the tokens use it: a clip left on
    // would be rasterized again when antialiasing turns on, only to be replaced.
    if (clipToFrame) p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing);
    if (clipToFrame) p.setClipPath(_framePath());
    p.translate(at.pan);
    p.scale(at.zoom, at.zoom);
    _paintTokenItems(p, area, tokens, detail);
    p.restore();
}

void FloorViewport::_paintTokenItems(QPainter& p, const QRegion& area, const QList<FloorLayerToken>& tokens,
                                     bool detail) {
    for (const FloorLayerToken& item : tokens) {
        if (!area.intersects(item.bounds)) continue;
        if (detail)
            paintToken(p, item.look, item.top, item.glowValue, _glows);
        else
            paintTokenDraft(p, item.look, item.top);
    }
}

void FloorViewport::_paintGrid(QPainter& p, const QRegion& exposed, const FloorColors& c, const FloorTransform& at,
                               const QList<FloorLayerElement>& over, bool detail) {
    const std::optional<GridLayout> grid = gridLayout(at.pan, at.zoom);
    if (!grid) return;
    // The floors drawn next replace what lies under them when drawn plainly over it, but for the
    // view's outer rows and columns and its corners, which the frame's rounded clip covers in part.
    QList<QRectF> covers;
    if (p.opacity() == 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver) {
        const QRectF view(rect());
        const QRectF across = view.adjusted(kFrameCorner, 1, -kFrameCorner, -1);
        const QRectF down = view.adjusted(1, kFrameCorner, -1, -kFrameCorner);
        // A device pixel in plan units.
        const double scale = std::sqrt(std::abs(p.deviceTransform().determinant())) * at.zoom;
        const double pixel = scale > 0 ? 1 / scale : 0;
        for (const FloorLayerElement& item : over)
            if (const std::optional<QRectF> floor = floorElementOpaqueBox(item.look, item.pulse, pixel)) {
                const QPointF origin(item.look.element.x(), item.look.element.y());
                const QRectF box(toView(at, origin + floor->topLeft()), toView(at, origin + floor->bottomRight()));
                covers.append(box & across);
                covers.append(box & down);
            }
    }
    paintGridDots(p, gridDots(*grid, exposed, covers), c.grid, !detail);
}

void FloorViewport::_paintHandles(QPainter& p, const FloorColors& c) {
    const FloorPlanState& v = _state;
    const FloorCamera& s = v.camera();
    const std::optional<QString>& selected = v.selection().selectedName;
    if (!v.design() || !selected) return;
    p.save();
    p.translate(s.pan);
    p.scale(s.zoom, s.zoom);
    p.setRenderHint(QPainter::Antialiasing);
    for (const FloorElement& e : v.scene().shownElements()) {
        if (e.name() != *selected) continue;
        for (const FloorHandle& h : floorHandles(e, s.zoom)) {
            p.setPen(QPen(c.cardFace, 2 / s.zoom));
            p.setBrush(c.selection);
            p.drawRoundedRect(h.rect, 7 / s.zoom, 7 / s.zoom);
        }
    }
    p.restore();
}

void FloorViewport::_paintStrip(QPainter& p, const FloorColors& c) {
    const FloorStripContent content = _stripContent(c);
    if (_cached)
        _strip.paint(p, content, _glows);
    else
        paintFloorStrip(p, content, _glows);
}

FloorStripContent FloorViewport::_stripContent(const FloorColors& c) const {
    const FloorPlanState& v = _state;
    const FloorGesture& s = v.gesture();
    FloorStripContent content;
    content.size = size();
    content.dpr = devicePixelRatioF();
    content.row = c.row;
    const bool over = v.draggedPerson() && s.dragPoint && v.scene().inStrip(*s.dragPoint);
    content.line = over ? c.selection : c.border;
    content.lineHeight = over ? 3 : 1;
    content.ink = c.ink;
    content.mutedText = c.mutedText;
    content.faintText = c.faintText;
    content.titleFont = ui::textFont(ui::TextStyle::body, QFont(), QFont::Bold);
    content.subFont = ui::textFont(ui::TextStyle::caption, QFont());
    content.nobodyFont = ui::textFont(ui::TextStyle::small, QFont(), QFont::DemiBold);
    content.captionFont = ui::textFont(ui::TextStyle::badge, QFont());
    const models::Timestamp now = v.now();
    const QList<Presence>& strip = v.scene().stripPeople();
    const StripTitle title = stripTitle(v.data(), v.scene().staff(), now);
    content.title = title.title;
    content.subtitle = title.subtitle;
    content.nobody = strip.isEmpty();
    const FloorTokenContext ctx = v.scene().tokenContext(c);
    const std::optional<Presence> dragged = v.draggedPerson();
    const bool glowing = v.glowRunning();
    bool anyLit = false;
    for (int i = 0; i < strip.size(); ++i) {
        const Presence& person = strip.at(i);
        if (dragged && dragged->key() == person.key()) continue;
        const QPointF anchor = stripTokenTop(i, height());
        if (anchor.x() - kStripStep > width()) break;
        const bool lit = v.scene().personLit(person);
        anyLit = anyLit || lit;
        FloorStripToken token{tokenLook(ctx, person, lit, patientRemaining(v.data(), person, now), false, glowing),
                              anchor, std::nullopt};
        if (v.data().staffDays && person.isStaff()) {
            const models::StaffDayStatus status = v.data().staffDays->statusOf(person.name(), now);
            if (status == models::StaffDayStatus::notIn || status == models::StaffDayStatus::out ||
                status == models::StaffDayStatus::away)
                token.look.opacity = kFadedOpacity;
            token.caption =
                FloorStripCaption{models::staffDayCaption(*v.data().staffDays, person.name(), now, clockTime),
                                  v.data().staffDays->lunchOver(person.name(), now) ? c.emergency : c.mutedText};
        }
        content.tokens.append(std::move(token));
    }
    // Only a lit token reads the glow's value.
    if (anyLit && glowing) content.glowValue = v.glowValue();
    return content;
}

void FloorViewport::_paintLifted(QPainter& p, const FloorColors& c) {
    const FloorPlanState& v = _state;
    const std::optional<Presence> dragged = v.draggedPerson();
    if (!dragged || !v.gesture().dragPoint) return;
    const FloorTokenContext ctx = v.scene().tokenContext(c);
    const FloorTokenLook look = tokenLook(ctx, *dragged, v.scene().personLit(*dragged),
                                          patientRemaining(v.data(), *dragged, ctx.now), true, v.glowRunning());
    paintToken(p, look, *v.gesture().dragPoint - QPointF(0, 20), std::nullopt, _glows);
}

void FloorViewport::_paintEmpty(QPainter& p, const FloorColors& c) {
    const QFont f = ui::textFont(ui::TextStyle::subtitle, QFont(), QFont::Normal);
    p.setFont(f);
    p.setPen(c.faintText);
    const QString text = emptyPlanText(_state.design());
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
                        _input.pointerDown(id, point.position(), false, true, touch->modifiers());
                        break;
                    case QEventPoint::Updated: _input.pointerMove(id, point.position()); break;
                    case QEventPoint::Released: _input.pointerUp(id, point.position()); break;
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
            for (const auto& pointer : _state.gesture().pointers)
                if (pointer.first != kMousePointer) ids.append(pointer.first);
            for (const QEventPoint& point : touch->points()) ids.append(point.id() + 1);
            for (int id : ids) _input.pointerCancel(id);
            event->accept();
            return true;
        }
        case QEvent::NativeGesture: {
            // A touchpad pinch zooms about the fingers, as a wheel with Ctrl does.
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::EndNativeGesture) _input.gestureRest();
            if (gesture->gestureType() != Qt::ZoomNativeGesture) return QWidget::event(event);
            const double factor = 1.0 + gesture->value();
            if (std::isfinite(factor) && factor > 0) {
                _input.gestureStep();
                _input.zoomAt(gesture->position(), factor);
            }
            event->accept();
            return true;
        }
        default: return QWidget::event(event);
    }
}

void FloorViewport::mousePressEvent(QMouseEvent* event) {
    // Touches come as touch events; their synthesised mouse twins would be a second pointer.
    if (event->source() != Qt::MouseEventNotSynthesized) return;
    _input.pointerDown(kMousePointer, event->position(), true, event->buttons() == Qt::LeftButton, event->modifiers());
}

void FloorViewport::mouseMoveEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) return;
    _input.pointerMove(kMousePointer, event->position());
}

void FloorViewport::mouseReleaseEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) return;
    // The mouse is up only when its last button is released.
    if (event->buttons() != Qt::NoButton) return;
    _input.pointerUp(kMousePointer, event->position());
}

void FloorViewport::wheelEvent(QWheelEvent* event) {
    _input.wheelScrolled(event->position(), wheelPixels(event->pixelDelta(), event->angleDelta()), event->modifiers());
    event->accept();
}

void FloorViewport::keyPressEvent(QKeyEvent* event) {
    if (_input.keyPressed(event->key(), event->isAutoRepeat(), event->modifiers() & Qt::KeypadModifier))
        event->accept();
    else
        event->ignore();
}

void FloorViewport::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

// The key ring shows only while the viewport has the focus. No look at the plan's state
// here: a focus move also comes while the plan is being torn down.
void FloorViewport::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void FloorViewport::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void FloorViewport::_paintKeyRing(QPainter& p) {
    if (!hasFocus() || !_state.keyStop()) return;
    const std::optional<FloorKeyRing> ring = floorKeyRing(_state, *_state.keyStop());
    if (!ring) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The buttons' focus ring, over a dark edge so it shows on any floor.
    for (const auto& [colour, width] :
         {std::pair{QColor(0, 0, 0, 140), 5.0}, std::pair{QColor::fromRgba(CorvButton::kHighlightRing), 3.0}}) {
        p.setPen(QPen(colour, width));
        if (ring->round)
            p.drawEllipse(ring->box);
        else
            p.drawRoundedRect(ring->box, 10, 10);
    }
    p.restore();
}

}  // namespace corvane::widgets::floor
