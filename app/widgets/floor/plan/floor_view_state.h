#pragma once

// What the floor plan view keeps of its own: zoom and pan, the selection, the
// drag or pinch under way, the fit flags, the flash of a refused drop and the
// side pane's width. It never holds office data beyond the drag's snapshot.

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/people/status_list.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace corvane::widgets::floor {

// The side pane's width: its default and its bounds.
inline constexpr double kPaneWidth = 264;
inline constexpr double kPaneMinWidth = 220;
inline constexpr double kPaneMaxWidth = 560;

enum class FloorDragKind { move, resize, door, person, pan };

struct FloorDrag {
    FloorDragKind kind = FloorDragKind::pan;
    int pointer = 0;
    std::optional<QString> name;
    std::optional<models::FloorDoorSide> edge;
    QPointF start;
    std::optional<models::FloorElement> original;
    std::optional<models::Presence> person;
    int doorIndex = 0;
    QPointF startPan;
    bool moved = false;
};

struct FloorPinch {
    double startDistance = 1;
    double startZoom = 1;
    QPointF focus;
};

struct FloorViewState {
    double zoom = 1.0;
    QPointF pan;
    std::optional<QString> selectedName;
    std::optional<QString> selectedPerson;
    std::optional<QList<models::StatusList>> paneLists;
    QString renameText;
    QString labelText;
    QString widthText;
    QString heightText;
    QString newRoomText;
    std::optional<QString> renameFor;
    std::optional<QString> labelFor;
    std::optional<QString> sizeFor;
    bool paneWasShown = false;
    bool refitPending = false;
    std::optional<QString> composeWho;
    std::optional<QString> composeWhat;
    std::optional<QString> locatedKey;
    bool locating = false;
    std::optional<QString> selectedDoorOf;
    int selectedDoor = 0;
    std::optional<FloorDrag> drag;
    // Pointers down, in the order they went down.
    QList<QPair<int, QPointF>> pointers;
    std::optional<FloorPinch> pinch;
    QSizeF viewSize;
    bool fitted = false;
    bool userMoved = false;
    std::optional<models::FloorElement> liveElement;
    std::optional<QPointF> dragPoint;
    std::optional<QString> dropTarget;
    std::optional<QString> refusedName;
    bool tickersOn = true;
    double paneWidth = kPaneWidth;
};

}  // namespace corvane::widgets::floor
