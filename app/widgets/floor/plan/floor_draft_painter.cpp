#include "widgets/floor/plan/floor_draft_painter.h"

#include "widgets/floor/plan/floor_colors.h"

#include <QPainter>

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

void draftRoomWalls(QPainter& p, const FloorElementLook& look, const QColor& floorColour, const QColor& wall) {
    const double w = look.element.w();
    const double h = look.element.h();
    p.fillRect(QRectF(0, 0, w, kWallDepth), wall);
    p.fillRect(QRectF(0, h - kWallDepth, w, kWallDepth), wall);
    p.fillRect(QRectF(0, kWallDepth, kWallDepth, h - 2 * kWallDepth), wall);
    p.fillRect(QRectF(w - kWallDepth, kWallDepth, kWallDepth, h - 2 * kWallDepth), wall);
    for (const FloorDoor& d : models::floorDoorsFor(look.element)) p.fillRect(doorOpening(d), floorColour);
}

void draftHallWalls(QPainter& p, const FloorElementLook& look, const QColor& floorColour, const QColor& wall) {
    const double w = look.element.w();
    const double h = look.element.h();
    for (FloorDoorSide side : hallWallSides(look.element)) {
        const bool across = side == FloorDoorSide::north || side == FloorDoorSide::south;
        const QList<FloorCut> onSide = cutsOnSide(look.cuts, side);
        for (const FloorCut& c : onSide)
            if (const auto patch = hallGapPatch(c, w, h)) p.fillRect(*patch, floorColour);
        const double at = hallWallOffset(side, w, h);
        for (const WallPiece& piece : wallPieces(onSide, across ? w : h))
            p.fillRect(across ? QRectF(piece.from, at, piece.to - piece.from, kWallDepth)
                              : QRectF(at, piece.from, kWallDepth, piece.to - piece.from),
                       wall);
    }
}

}  // namespace

void paintFloorElementDraft(QPainter& p, const FloorElementLook& look, double pulse) {
    const models::FloorElement& e = look.element;
    const double w = e.w();
    const double h = e.h();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setOpacity(p.opacity() * look.opacity);
    const QColor floorColour = look.glow ? mixColour(look.fill, *look.glow, 0.12 * pulse + 0.1) : look.fill;
    const QRectF box(0, 0, w, h);
    p.fillRect(e.isHall() ? box : box.adjusted(kFloorInset, kFloorInset, -kFloorInset, -kFloorInset), floorColour);
    if (look.hatch)
        p.fillRect(box.adjusted(kWallDepth, kWallDepth, -kWallDepth, -kWallDepth),
                   withAlpha(*look.hatch, kHatchOpacity * kHatchCover));
    const QColor wall = look.glow ? mixColour(look.wall, *look.glow, 0.55 * pulse + 0.45) : look.wall;
    if (e.isHall())
        draftHallWalls(p, look, floorColour, wall);
    else
        draftRoomWalls(p, look, floorColour, wall);
    p.restore();
}

void paintTokenDraft(QPainter& p, const FloorTokenLook& look, QPointF top) {
    p.save();
    p.setOpacity(p.opacity() * look.opacity);
    p.translate(top);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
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
