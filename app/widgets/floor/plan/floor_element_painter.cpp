#include "widgets/floor/plan/floor_element_painter.h"

#include "ui/curves.h"
#include "widgets/floor/plan/floor_colors.h"
#include "widgets/floor/plan/floor_translucent_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::widgets::floor {

using models::FloorCut;
using models::FloorDoor;
using models::FloorDoorSide;
using models::FloorElement;

double pulseValue(double v, bool running) {
    if (!running) return 1.0;
    static const QEasingCurve curve = ui::easeInOutCurve();
    return 0.35 + 0.65 * curve.valueForProgress(1.0 - std::abs(2 * v - 1));
}

QList<QLineF> hatchLines(double w, double h, std::optional<QRectF> visible) {
    QList<QLineF> lines;
    if (!(w > 0) || !(h > 0)) return lines;
    double from = -h;
    double to = w;
    if (visible) {
        // The line through (x0, h) and (x0 + h, 0) holds the points with x + y = x0 + h, so it
        // crosses the visible part only for x0 from left + top − h to right + bottom − h.
        const double first = std::floor((visible->left() + visible->top() - h - from) / kHatchStep);
        if (first > 0) from += first * kHatchStep;
        to = std::min(to, visible->right() + visible->bottom() - h + kHatchStep);
    }
    for (double x0 = from; x0 < to; x0 += kHatchStep) lines.append(QLineF(x0, h, x0 + h, 0));
    return lines;
}

QList<WallPiece> wallPieces(QList<FloorCut> cuts, double length) {
    std::sort(cuts.begin(), cuts.end(), [](const FloorCut& a, const FloorCut& b) { return a.from < b.from; });
    QList<WallPiece> pieces;
    double at = 0;
    for (const FloorCut& c : cuts) {
        const double from = std::clamp(c.from, 0.0, length);
        const double to = std::clamp(c.to, 0.0, length);
        if (from > at) pieces.append({at, from});
        at = std::max(at, to);
    }
    if (at < length) pieces.append({at, length});
    return pieces;
}

QList<FloorDoorSide> hallWallSides(const FloorElement& hall) {
    if (hall.h() > hall.w()) return {FloorDoorSide::west, FloorDoorSide::east};
    return {FloorDoorSide::north, FloorDoorSide::south};
}

std::optional<QRectF> hallGapPatch(const FloorCut& cut, double w, double h) {
    if (!(cut.gap > 0)) return std::nullopt;
    const bool across = cut.side == FloorDoorSide::north || cut.side == FloorDoorSide::south;
    const double length = across ? w : h;
    const double from = std::clamp(cut.from, 0.0, length);
    const double to = std::clamp(cut.to, 0.0, length);
    const double reach = cut.gap + 0.5;
    switch (cut.side) {
        case FloorDoorSide::north: return QRectF(from, -reach, to - from, kWallDepth + reach);
        case FloorDoorSide::south: return QRectF(from, h - kWallDepth, to - from, kWallDepth + reach);
        case FloorDoorSide::west: return QRectF(-reach, from, kWallDepth + reach, to - from);
        case FloorDoorSide::east: return QRectF(w - kWallDepth, from, kWallDepth + reach, to - from);
    }
    return std::nullopt;
}

QRectF doorOpening(const FloorDoor& d) {
    const bool across = d.side == FloorDoorSide::north || d.side == FloorDoorSide::south;
    const QRectF line = QRectF(QPointF(d.x1, d.y1), QPointF(d.x2, d.y2)).normalized();
    return across ? line.adjusted(0, -kDoorOpeningHalf, 0, kDoorOpeningHalf)
                  : line.adjusted(-kDoorOpeningHalf, 0, kDoorOpeningHalf, 0);
}

QPointF doorLeafTip(const FloorDoor& d, double openness) {
    const models::FloorPoint p =
        models::rotateFloorPoint(d.x2, d.y2, d.x1, d.y1, d.swing * models::doorSwingFor(openness));
    return {p.x, p.y};
}

DoorArc doorArc(const FloorDoor& d, double openness) {
    const QPointF tip = doorLeafTip(d, openness);
    const double tipDegrees = std::atan2(-(tip.y() - d.y1), tip.x() - d.x1) * 180 / std::numbers::pi;
    const double turned = d.swing * models::doorSwingFor(openness) * 180 / std::numbers::pi;
    // The leaf turned clockwise on screen by `turned`; going back is the same angle in Qt's sense.
    return DoorArc{QRectF(d.x1 - kArcRadius, d.y1 - kArcRadius, 2 * kArcRadius, 2 * kArcRadius), tipDegrees, turned};
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0) * c.alphaF()));
    return c;
}

QList<FloorCut> cutsOnSide(const QList<FloorCut>& cuts, FloorDoorSide side) {
    QList<FloorCut> onSide;
    for (const FloorCut& c : cuts)
        if (c.side == side) onSide.append(c);
    return onSide;
}

double hallWallOffset(FloorDoorSide side, double w, double h) {
    if (side == FloorDoorSide::north || side == FloorDoorSide::west) return 0;
    return side == FloorDoorSide::south ? h - kWallDepth : w - kWallDepth;
}

QRectF glowHaloRect(double w, double h, double p) {
    const double grow = 10 * p + 12;
    return QRectF(0, 0, w, h).adjusted(-grow, -grow, grow, grow);
}

double glowHaloWidth(double p) { return 14 * p + 18; }

QColor floorElementFloorColour(const FloorElementLook& look, double pulse) {
    return look.glow ? mixColour(look.fill, *look.glow, 0.12 * pulse + 0.1) : look.fill;
}

namespace {

QRectF floorElementFloorBox(const FloorElementLook& look) {
    const QRectF box(0, 0, look.element.w(), look.element.h());
    return look.element.isHall() ? box : box.adjusted(kFloorInset, kFloorInset, -kFloorInset, -kFloorInset);
}

}  // namespace

QColor floorElementWallColour(const FloorElementLook& look, double pulse) {
    return look.glow ? mixColour(look.wall, *look.glow, 0.55 * pulse + 0.45) : look.wall;
}

std::optional<QRectF> floorElementOpaqueBox(const FloorElementLook& look, double pulse, double pixel) {
    if (look.opacity != 1.0 || floorElementFloorColour(look, pulse).alpha() != 255) return std::nullopt;
    // A device pixel within the box lies wholly on the floor, or, narrower than the walls' overlap
    // with the floor, wholly on the walls' band.
    if (look.element.isRoom() && pixel > 0 && pixel < (kWallDepth - kFloorInset) * 0.9 &&
        floorElementWallColour(look, pulse).alpha() == 255)
        return QRectF(0, 0, look.element.w(), look.element.h());
    return floorElementFloorBox(look);
}

namespace {

// Room texts never reach past this width, and glyphs past their boxes no more than the margin.
constexpr double kLabelsMaxWidth = 480;
constexpr double kLabelsMargin = 16;
// A line's glyphs reach no further than this past its advance and its font's height.
constexpr double kLabelsSlack = 4;

// What the painter may touch, in its own coordinates: its clip and the engine's system clip
// (the part of a picture being drawn again). A line outside it costs Qt a stroke of its whole
// length, handed to worker threads when it is long.
QRectF floorPainterVisible(const QPainter& p) {
    bool invertible = false;
    const QTransform toLogical = p.deviceTransform().inverted(&invertible);
    if (!invertible) return p.hasClipping() ? p.clipBoundingRect() : QRectF(-1e9, -1e9, 2e9, 2e9);
    QRectF visible = p.hasClipping() ? p.clipBoundingRect() : toLogical.mapRect(QRectF(p.viewport()));
    const QPaintEngine* engine = p.paintEngine();
    if (engine && !engine->systemClip().isEmpty())
        visible &= toLogical.mapRect(QRectF(engine->systemClip().boundingRect()));
    return visible;
}

// The device pixel in the painter's units: antialiased edges reach this much past a shape.
double floorPainterPixel(const QPainter& p) {
    const double det = std::abs(p.deviceTransform().determinant());
    return det > 0 ? 1 / std::sqrt(det) : 1;
}

// A door's opening, leaf and swing arc stay this near its hinge: the arc's radius or the
// leaf's length, the opening's half width, the selected door's patch and the leaf's pen.
QRectF doorReach(const FloorDoor& d) {
    const double length = std::hypot(d.x2 - d.x1, d.y2 - d.y1);
    const double reach = std::max(length, kArcRadius) + kDoorOpeningHalf + 5 + 4;
    return QRectF(d.x1 - reach, d.y1 - reach, 2 * reach, 2 * reach);
}

void paintRoomWalls(QPainter& p, const FloorElementLook& look, const QColor& floorColour, const QColor& wall,
                    const QRectF& visible) {
    const double w = look.element.w();
    const double h = look.element.h();
    QPainterPath band;
    band.addRect(0, 0, w, h);
    band.addRect(kWallDepth, kWallDepth, w - 2 * kWallDepth, h - 2 * kWallDepth);
    band.setFillRule(Qt::OddEvenFill);
    p.fillPath(band, wall);
    p.setPen(QPen(look.ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    p.drawRect(QRectF(kWallDepth - 0.5, kWallDepth - 0.5, w - 2 * kWallDepth + 1, h - 2 * kWallDepth + 1));
    const QList<FloorDoor> doors = models::floorDoorsFor(look.element);
    for (int i = 0; i < doors.size(); ++i) {
        const FloorDoor& d = doors.at(i);
        // A strip of a picture drawn again crosses few of a room's doors.
        if (!visible.intersects(doorReach(d))) continue;
        const bool selected = look.selectedDoorColour && i == look.selectedDoor;
        const QRectF opening = doorOpening(d);
        p.fillRect(opening, floorColour);
        p.setPen(QPen(look.ink, 1));
        const bool across = d.side == FloorDoorSide::north || d.side == FloorDoorSide::south;
        for (const QPointF& end : {QPointF(d.x1, d.y1), QPointF(d.x2, d.y2)}) {
            if (across)
                p.drawLine(QLineF(end.x(), opening.top(), end.x(), opening.bottom()));
            else
                p.drawLine(QLineF(opening.left(), end.y(), opening.right(), end.y()));
        }
        if (selected) p.fillRect(opening.adjusted(-5, -5, 5, 5), withAlpha(*look.selectedDoorColour, 0.35));
        const QPointF tip = doorLeafTip(d, look.doorOpenness);
        QPen leaf(selected ? *look.selectedDoorColour : look.ink, selected ? 4 : 2.5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(leaf);
        p.drawLine(QLineF(QPointF(d.x1, d.y1), tip));
        const double openness = std::clamp(look.doorOpenness, 0.0, 1.0);
        if (openness > kArcShownFrom) {
            const DoorArc arc = doorArc(d, look.doorOpenness);
            QPen dashed(withAlpha(look.ink, 0.8 * openness), 1);
            dashed.setDashPattern({3, 3});
            p.setPen(dashed);
            QPainterPath path;
            path.arcMoveTo(arc.circle, arc.startDegrees);
            path.arcTo(arc.circle, arc.startDegrees, arc.sweepDegrees);
            paintTranslucent(p, arc.circle.adjusted(-1, -1, 1, 1), dashed.widthF(), [&] { p.drawPath(path); });
        }
    }
}

void paintHallWalls(QPainter& p, const FloorElementLook& look, const QColor& floorColour, const QColor& wall) {
    const double w = look.element.w();
    const double h = look.element.h();
    for (FloorDoorSide side : hallWallSides(look.element)) {
        const bool across = side == FloorDoorSide::north || side == FloorDoorSide::south;
        const double length = across ? w : h;
        const QList<FloorCut> onSide = cutsOnSide(look.cuts, side);
        for (const FloorCut& c : onSide)
            if (const auto patch = hallGapPatch(c, w, h)) p.fillRect(*patch, floorColour);
        const double at = hallWallOffset(side, w, h);
        p.setPen(QPen(look.ink, 1));
        for (const WallPiece& piece : wallPieces(onSide, length)) {
            const QRectF strip = across ? QRectF(piece.from, at, piece.to - piece.from, kWallDepth)
                                        : QRectF(at, piece.from, kWallDepth, piece.to - piece.from);
            p.fillRect(strip, wall);
            if (across) {
                p.drawLine(QLineF(strip.left(), strip.top() + 0.5, strip.right(), strip.top() + 0.5));
                p.drawLine(QLineF(strip.left(), strip.bottom() - 0.5, strip.right(), strip.bottom() - 0.5));
            } else {
                p.drawLine(QLineF(strip.left() + 0.5, strip.top(), strip.left() + 0.5, strip.bottom()));
                p.drawLine(QLineF(strip.right() - 0.5, strip.top(), strip.right() - 0.5, strip.bottom()));
            }
        }
    }
}

struct FontKey {
    int pixelSize;
    int weight;
    double spacing;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

size_t qHash(const FontKey& k, size_t seed = 0) { return qHashMulti(seed, k.pixelSize, k.weight, k.spacing); }

const QFont& font(int pixelSize, QFont::Weight weight, double spacing = 0) {
    // A few fixed fonts, made once: fonts are costly to build on every frame, and so is a key made of text.
    static QHash<FontKey, QFont> fonts;
    const FontKey key{pixelSize, int(weight), spacing};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        QFont f;
        f.setPixelSize(pixelSize);
        f.setWeight(weight);
        if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        it = fonts.insert(key, f);
    }
    return *it;
}

// At most two lines, the second ending in an ellipsis.
QStringList twoLines(const QString& text, const QFontMetricsF& fm, double width) {
    if (fm.horizontalAdvance(text) <= width) return {text};
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QString first;
    int used = 0;
    for (; used < words.size(); ++used) {
        const QString next = first.isEmpty() ? words.at(used) : first + u' ' + words.at(used);
        if (fm.horizontalAdvance(next) > width && !first.isEmpty()) break;
        first = next;
    }
    if (fm.horizontalAdvance(first) > width) {
        // One long word: cut it where the line ends.
        int n = int(first.size());
        while (n > 1 && fm.horizontalAdvance(first.left(n)) > width) --n;
        const QString rest =
            first.mid(n) + (used + 1 < words.size() ? u' ' + words.mid(used + 1).join(u' ') : QString());
        return {first.left(n), fm.elidedText(rest, Qt::ElideRight, width)};
    }
    const QString rest = words.mid(used).join(u' ');
    if (rest.isEmpty()) return {first};
    return {first, fm.elidedText(rest, Qt::ElideRight, width)};
}

// A room's texts as laid out to a width, with each line's advance: measured once, they are
// drawn on every frame that draws the room again (a pan's strips draw the same rooms step
// after step), and only where a line's box reaches what the painter may touch.
enum class LabelFit { nameLines, stateLine, hallLine, plainLine };

struct LabelKey {
    LabelFit fit;
    int pixelSize;
    int weight;
    double width;
    QString text;
    friend bool operator==(const LabelKey&, const LabelKey&) = default;
};

size_t qHash(const LabelKey& k, size_t seed = 0) {
    return qHashMulti(seed, int(k.fit), k.pixelSize, k.weight, k.width, k.text);
}

struct KeptLabel {
    QStringList lines;
    QList<double> advances;
};

template <typename Make>
KeptLabel keptLabel(LabelFit fit, const QFont& f, double width, const QString& text, Make make) {
    // Bounded: a plan's texts are a few hundred, their widths as many.
    constexpr qsizetype kMaxLabels = 4096;
    static QHash<LabelKey, KeptLabel> kept;
    const LabelKey key{fit, f.pixelSize(), f.weight(), width, text};
    const auto it = kept.constFind(key);
    if (it != kept.constEnd()) return *it;
    if (kept.size() >= kMaxLabels) kept.clear();
    KeptLabel label{make(), {}};
    const QFontMetricsF fm(f);
    for (const QString& line : label.lines) label.advances.append(fm.horizontalAdvance(line));
    return *kept.insert(key, std::move(label));
}

// A line of text as it stands, for one not cut to a width.
KeptLabel keptLine(const QFont& f, const QString& text) {
    return keptLabel(LabelFit::plainLine, f, 0, text, [&] { return QStringList{text}; });
}

// Whether a line drawn with its baseline at `at` may touch `visible` (glyphs reach a little
// past their advance and their font's height; `slack` holds that and the antialiased edge).
bool labelShows(const QRectF& visible, const QFontMetricsF& fm, QPointF at, double advance, double slack) {
    const QRectF box(at.x(), at.y() - fm.ascent(), advance, fm.ascent() + fm.descent());
    return visible.intersects(box.adjusted(-slack, -slack, slack, slack));
}

}  // namespace

void paintFloorElement(QPainter& p, const FloorElementLook& look, double pulse) {
    const FloorElement& e = look.element;
    const double w = e.w();
    const double h = e.h();
    p.save();
    p.setOpacity(p.opacity() * look.opacity);
    const QColor floorColour = floorElementFloorColour(look, pulse);
    const QRectF box(0, 0, w, h);
    p.fillRect(floorElementFloorBox(look), floorColour);
    const QRectF visible = floorPainterVisible(p);
    const double pixel = floorPainterPixel(p);
    if (look.hatch) {
        p.save();
        const QRectF inner = box.adjusted(kWallDepth, kWallDepth, -kWallDepth, -kWallDepth);
        p.setClipRect(inner);
        const QList<QLineF> lines = hatchLines(w, h, floorPainterVisible(p));
        p.setPen(QPen(withAlpha(*look.hatch, kHatchOpacity), kHatchWidth));
        // Drawn unblended together only while no device pixel can lie under two lines: their gap
        // wider, with room to spare, than a pixel's reach across them (its diagonal).
        const double gap = kHatchStep / std::sqrt(2.0) - kHatchWidth;
        if (gap > 1.5 * std::sqrt(2.0) * pixel)
            paintTranslucent(p, inner, kHatchWidth, [&] { p.drawLines(lines); });
        else
            p.drawLines(lines);
        p.restore();
    }
    const QColor wall = floorElementWallColour(look, pulse);
    if (e.isHall())
        paintHallWalls(p, look, floorColour, wall);
    else
        paintRoomWalls(p, look, floorColour, wall, visible.adjusted(-2 * pixel, -2 * pixel, 2 * pixel, 2 * pixel));
    p.setBrush(Qt::NoBrush);
    if (look.glow) {
        p.setPen(QPen(withAlpha(*look.glow, 0.32 * pulse + 0.18), glowHaloWidth(pulse)));
        const QRectF halo = glowHaloRect(w, h, pulse);
        const double haloReach = glowHaloWidth(pulse) / 2;
        paintTranslucent(p, halo.adjusted(-haloReach, -haloReach, haloReach, haloReach), glowHaloWidth(pulse),
                         [&] { p.drawRoundedRect(halo, 10, 10); });
        p.setPen(QPen(withAlpha(*look.glow, 0.45 * pulse + 0.55), 5));
        paintTranslucent(p, box.adjusted(-6, -6, 6, 6), 5,
                         [&] { p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 5, 5); });
    }
    if (look.outline) {
        p.setPen(QPen(*look.outline, 3));
        p.drawRoundedRect(box.adjusted(-4, -4, 4, 4), 3, 3);
    }
    p.restore();
}

void paintFloorElementLabels(QPainter& p, const FloorElementLook& look) {
    const FloorElement& e = look.element;
    const double w = e.w();
    const double h = e.h();
    // Laying out the texts is most of a room's cost: skipped where the painter may not touch
    // them (a corner or a strip of a picture drawn again). A room's texts stay in its top
    // 100 units; only the age is not cut to the room's width.
    const QRectF visible = floorPainterVisible(p);
    const QRectF texts = e.isHall() ? QRectF(0, 0, w, h) : QRectF(0, 0, std::max(w, kLabelsMaxWidth), 100);
    if (!visible.intersects(texts.adjusted(-kLabelsMargin, -kLabelsMargin, kLabelsMargin, kLabelsMargin))) return;
    const double slack = kLabelsSlack + 2 * floorPainterPixel(p);
    p.save();
    p.setOpacity(p.opacity() * look.opacity);
    if (e.isHall()) {
        const QFont& f = font(11, QFont::Bold, 0.7);
        const QFontMetricsF fm(f);
        const double room = std::max(0.0, (w >= h ? w : h) - 24);
        const KeptLabel label = keptLabel(LabelFit::hallLine, f, room, look.name, [&] {
            return QStringList{fm.elidedText(look.name.toUpper(), Qt::ElideRight, room)};
        });
        const QString shown = label.lines.value(0);
        const double tw = label.advances.value(0);
        p.setFont(f);
        p.setPen(look.muted);
        if (w >= h) {
            if (labelShows(visible, fm, QPointF(12, 8 + fm.ascent()), tw, slack))
                p.drawText(QPointF(12, 8 + fm.ascent()), shown);
        } else {
            // Turned a quarter: the line lies across the hallway's middle, along its length.
            const double across = (fm.ascent() + fm.descent()) / 2;
            const QRectF box(w / 2 - across, h / 2 - tw / 2, 2 * across, tw);
            if (visible.intersects(box.adjusted(-slack, -slack, slack, slack))) {
                p.translate(w / 2, h / 2);
                p.rotate(90);
                p.drawText(QPointF(-tw / 2, (fm.ascent() - fm.descent()) / 2), shown);
            }
        }
        p.restore();
        return;
    }
    // The name, up to two lines.
    const QFont& nameFont = font(w >= 180 ? 15 : 13, QFont::ExtraBold);
    const QFontMetricsF nameMetrics(nameFont);
    p.setFont(nameFont);
    p.setPen(look.ink);
    const double lineHeight = nameFont.pixelSize() * 1.1;
    const double nameWidth = std::max(0.0, w - 54);
    const KeptLabel name = keptLabel(LabelFit::nameLines, nameFont, nameWidth, look.name,
                                     [&] { return twoLines(look.name, nameMetrics, nameWidth); });
    for (int i = 0; i < name.lines.size(); ++i) {
        const QPointF at(14, 10 + i * lineHeight + (lineHeight + nameMetrics.ascent() - nameMetrics.descent()) / 2);
        if (labelShows(visible, nameMetrics, at, name.advances.at(i), slack)) p.drawText(at, name.lines.at(i));
    }
    // The state: a tone bar and its label.
    const QRectF barBox(14, 46, 4, 14);
    if (visible.intersects(barBox.adjusted(-slack, -slack, slack, slack))) {
        QPainterPath bar;
        bar.addRoundedRect(barBox, 2, 2);
        p.fillPath(bar, look.tone);
    }
    const QFont& stateFont = font(13, QFont::DemiBold);
    const QFontMetricsF stateMetrics(stateFont);
    const double stateWidth = std::max(0.0, w - 38);
    const KeptLabel state = keptLabel(LabelFit::stateLine, stateFont, stateWidth, look.stateLabel, [&] {
        return QStringList{stateMetrics.elidedText(look.stateLabel, Qt::ElideRight, stateWidth)};
    });
    const QPointF stateAt(24, 53 + (stateMetrics.ascent() - stateMetrics.descent()) / 2);
    if (labelShows(visible, stateMetrics, stateAt, state.advances.value(0), slack)) {
        p.setFont(stateFont);
        p.setPen(look.tone);
        p.drawText(stateAt, state.lines.value(0));
    }
    if (!look.age.isEmpty()) {
        const QFont& ageFont = font(11, QFont::Normal);
        const QFontMetricsF ageMetrics(ageFont);
        const QPointF ageAt(14, 66 + ageMetrics.ascent());
        if (labelShows(visible, ageMetrics, ageAt, keptLine(ageFont, look.age).advances.at(0), slack)) {
            p.setFont(ageFont);
            p.setPen(look.muted);
            p.drawText(ageAt, look.age);
        }
    }
    if (look.waitingArea) {
        const QFont& waitFont = font(10, QFont::Bold, 0.6);
        const QFontMetricsF waitMetrics(waitFont);
        const QString waiting = QStringLiteral("WAITING AREA");
        const QPointF waitAt(14, 82 + waitMetrics.ascent());
        if (labelShows(visible, waitMetrics, waitAt, keptLine(waitFont, waiting).advances.at(0), slack)) {
            p.setFont(waitFont);
            p.setPen(look.tone);
            p.drawText(waitAt, waiting);
        }
    }
    if (look.headCount > 0) {
        const QFont& countFont = font(12, QFont::Bold);
        const QString count = QString::number(look.headCount);
        const double pillW = std::max(22.0, keptLine(countFont, count).advances.at(0) + 12);
        const QRectF pill(w - 12 - pillW, 12, pillW, 22);
        if (visible.intersects(pill.adjusted(-slack, -slack, slack, slack))) {
            QPainterPath path;
            path.addRoundedRect(pill, 11, 11);
            p.fillPath(path, look.ink);
            p.setFont(countFont);
            p.setPen(look.face);
            p.drawText(pill, Qt::AlignCenter, count);
        }
    }
    p.restore();
}

}  // namespace corvane::widgets::floor
