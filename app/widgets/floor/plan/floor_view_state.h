#pragma once

// What the floor plan view keeps of its own, in four parts each changed by one
// owner: the camera (the view), the selection (the view), the gesture under way
// (the pointer machine) and the typed drafts of the side pane (the side pane).
// None holds office data beyond a drag's snapshot.

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"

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

// Zoom and pan, the viewport's size and the fit flags.
struct FloorCamera {
    double zoom = 1.0;
    QPointF pan;
    QSizeF viewSize;
    bool fitted = false;
    bool userMoved = false;
    bool refitPending = false;
};

// What is picked: an element or a person, an armed door, the person found, and
// the page being composed for the selected room.
struct FloorSelection {
    std::optional<QString> selectedName;
    std::optional<QString> selectedPerson;
    std::optional<QString> selectedDoorOf;
    int selectedDoor = 0;
    std::optional<QString> locatedKey;
    bool locating = false;
    std::optional<QString> composeWho;
    std::optional<QString> composeWhat;
};

// The pointers down and what they are doing.
struct FloorGesture {
    // Pointers down, in the order they went down.
    QList<QPair<int, QPointF>> pointers;
    std::optional<FloorDrag> drag;
    std::optional<FloorPinch> pinch;
    std::optional<models::FloorElement> liveElement;
    std::optional<QPointF> dragPoint;
    std::optional<QString> dropTarget;
};

// The side pane's text fields as typed, and whom each was last filled for.
struct FloorDrafts {
    QString renameText;
    QString labelText;
    QString widthText;
    QString heightText;
    QString newRoomText;
    std::optional<QString> renameFor;
    std::optional<QString> labelFor;
    std::optional<QString> sizeFor;
};

}  // namespace corvane::widgets::floor
