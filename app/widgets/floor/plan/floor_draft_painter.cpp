/*
 * Draws rooms, hallways, tokens and grid dots as flat, unsmoothed shapes. For a room or hallway,
 * paintFloorElementDraft() collects coloured boxes in plan units, floor first, then any tint and
 * the walls, and hands the list to fillFloorDraft(), which fills them in that order. Later boxes
 * cover earlier ones, so the order matters. Tokens and dots go straight to the painter.
 */
#include "widgets/floor/plan/floor_draft_painter.h"

#include "widgets/floor/plan/floor_colors.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace corvane::widgets::floor {

using models::FloorCut;
using models::FloorDoor;
using models::FloorDoorSide;

namespace {

// How much of a blocked room its hatching covers: 5 wide lines 16 apart across, at 45°.
constexpr double kHatchCover = kHatchWidth / (kHatchStep / 1.41421356);
// A token's name tag in the draft, without its text.
constexpr double kDraftTagWidth = 40;
constexpr double kDraftTagHeight = 15;
// A band's rows: well under Qt's threshold for handing a fill to its threads.
constexpr int kDraftBand = 64;

// Where Qt's unsmoothed fill puts device box `box`: each edge on the nearest pixel edge.
QRect draftDeviceRect(const QRectF& box) {
    // The size comes from the two rounded edges, so boxes sharing an edge meet without a gap or
    // overlap. A box from 10.4 to 20.6 becomes 10 to 21, 11 wide, where rounding its width of 10.2
    // would give 10.
    const int left = qRound(box.left());
    const int top = qRound(box.top());
    return QRect(left, top, qRound(box.right()) - left, qRound(box.bottom()) - top);
}

// The side bands stop short of the top and bottom ones, so a translucent wall isn't blended twice
// at the corners. Openings come last, to paint the floor's colour over the walls.
void draftRoomWalls(FloorDraftFills& fills, const FloorElementLook& look, const QColor& floorColour,
                    const QColor& wall) {
    const double w = look.element.w();
    const double h = look.element.h();
    fills.append({QRectF(0, 0, w, kWallDepth), wall});
    fills.append({QRectF(0, h - kWallDepth, w, kWallDepth), wall});
    fills.append({QRectF(0, kWallDepth, kWallDepth, h - 2 * kWallDepth), wall});
    fills.append({QRectF(w - kWallDepth, kWallDepth, kWallDepth, h - 2 * kWallDepth), wall});
    for (const FloorDoor& d : models::floorDoorsFor(look.element)) fills.append({doorOpening(d), floorColour});
}

void draftHallWalls(FloorDraftFills& fills, const FloorElementLook& look, const QColor& floorColour,
                    const QColor& wall) {
    const double w = look.element.w();
    const double h = look.element.h();
    for (FloorDoorSide side : hallWallSides(look.element)) {
        const bool across = side == FloorDoorSide::north || side == FloorDoorSide::south;
        const QList<FloorCut> onSide = cutsOnSide(look.cuts, side);
        for (const FloorCut& c : onSide)
            if (const auto patch = hallGapPatch(c, w, h)) fills.append({*patch, floorColour});
        const double at = hallWallOffset(side, w, h);
        // Only the stretches between cuts get a wall: a cut from 30 to 50 on a side 100 long
        // leaves 0 to 30 and 50 to 100.
        for (const WallPiece& piece : wallPieces(onSide, across ? w : h))
            fills.append({across ? QRectF(piece.from, at, piece.to - piece.from, kWallDepth)
                                 : QRectF(at, piece.from, kWallDepth, piece.to - piece.from),
                          wall});
    }
}

}  // namespace

void fillFloorDraft(QPainter& p, const FloorDraftFills& fills) {
    const QTransform toDevice = p.deviceTransform();
    const QTransform world = p.worldTransform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // World units are device pixels: each band is whole rows, filled as it is.
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    // Bands need boxes that stay upright, so under a rotation or shear, or when some transform
    // remains after undoing the pixel ratio, boxes are filled whole in the painter's own units.
    const bool banded = toDevice.type() <= QTransform::TxScale && p.deviceTransform().isIdentity();
    if (!banded) p.setWorldTransform(world);
    for (const auto& [box, colour] : fills) {
        if (!banded) {
            p.fillRect(box, colour);
            continue;
        }
        const QRect device = draftDeviceRect(toDevice.mapRect(box));
        // A box 150 rows high is filled as 64, 64 and 22. The bands don't overlap, so a
        // translucent colour is blended once per pixel.
        for (int y = device.top(); y <= device.bottom(); y += kDraftBand)
            p.fillRect(QRect(device.left(), y, device.width(), std::min(kDraftBand, device.bottom() + 1 - y)), colour);
    }
    p.restore();
}

void paintFloorElementDraft(QPainter& p, const FloorElementLook& look, double pulse) {
    const models::FloorElement& e = look.element;
    const double w = e.w();
    const double h = e.h();
    p.save();
    p.setOpacity(p.opacity() * look.opacity);
    // The glow weights here and for the wall equal those in floorElementFloorColour() and
    // floorElementWallColour(); if they differed, colours would shift when the full picture
    // replaces the draft.
    const QColor floorColour = look.glow ? mixColour(look.fill, *look.glow, 0.12 * pulse + 0.1) : look.fill;
    const QRectF box(0, 0, w, h);
    FloorDraftFills fills;
    fills.append({e.isHall() ? box : box.adjusted(kFloorInset, kFloorInset, -kFloorInset, -kFloorInset), floorColour});
    // The stripes cover 5 / (16 / 1.414), about 0.44 of the area, so the flat tint takes that
    // share of their opacity.
    if (look.hatch)
        fills.append({box.adjusted(kWallDepth, kWallDepth, -kWallDepth, -kWallDepth),
                      withAlpha(*look.hatch, kHatchOpacity * kHatchCover)});
    const QColor wall = look.glow ? mixColour(look.wall, *look.glow, 0.55 * pulse + 0.45) : look.wall;
    if (e.isHall())
        draftHallWalls(fills, look, floorColour, wall);
    else
        draftRoomWalls(fills, look, floorColour, wall);
    fillFloorDraft(p, fills);
    p.restore();
}

void paintTokenDraft(QPainter& p, const FloorTokenLook& look, QPointF top) {
    p.save();
    p.setOpacity(p.opacity() * look.opacity);
    p.translate(top);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    // The border is a whole disc; the smaller fill disc on top leaves a ring borderWidth wide.
    p.setBrush(look.border);
    p.drawEllipse(QPointF(0, kCircle / 2), kCircle / 2, kCircle / 2);
    p.setBrush(look.fill);
    const double inner = kCircle / 2 - look.borderWidth;
    p.drawEllipse(QPointF(0, kCircle / 2), inner, inner);
    p.fillRect(QRectF(-kDraftTagWidth / 2, kCircle + 3, kDraftTagWidth, kDraftTagHeight), look.tagFill);
    p.restore();
}

void paintGridDraft(QPainter& p, const QList<QPointF>& dots, double side, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const QPointF& dot : dots) p.fillRect(QRectF(dot.x() - side / 2, dot.y() - side / 2, side, side), colour);
    p.restore();
}

}  // namespace corvane::widgets::floor
