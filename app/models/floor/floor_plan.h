#pragma once

// The office drawn from above: rooms and hallways on a plane of plan units (one
// logical pixel at zoom 1, x to the right, y downwards, positions are top-left
// corners), the names the plan treats as staff, its lock and token colours.

#include "models/core/shared_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>

namespace corvane::models {

enum class FloorElementKind { room, hall, staff };

// "room", "hall" or "staff".
QString floorElementKindName(FloorElementKind kind);

enum class FloorDoorSide { north, east, south, west };

// "N", "E", "S" or "W".
QString floorDoorSideCode(FloorDoorSide side);
// N, E and W (trimmed, any case) name their walls; anything else, a missing text
// included, is the south wall.
FloorDoorSide floorDoorSideFromCode(const QString& text);

// A door position: the wall and where along it (0 at the wall's start, the left
// end of a north or south wall, the top end of an east or west wall; 1 at its end).
struct FloorDoorSpot {
    FloorDoorSide side = FloorDoorSide::south;
    double at = 1.0;

    // The side's letter, ":" and `at` with two decimals, e.g. "E:0.25".
    QString code() const;
    // "<letter>:<real>"; none without ":" or when the real does not parse. `at`
    // is clamped to 0..1.
    static std::optional<FloorDoorSpot> parse(const QString& text);
    QString toString() const;

    friend bool operator==(const FloorDoorSpot& a, const FloorDoorSpot& b) { return a.side == b.side && a.at == b.at; }
};

struct FloorPoint {
    double x = 0;
    double y = 0;

    QString toString() const;
    friend bool operator==(const FloorPoint& a, const FloorPoint& b) { return a.x == b.x && a.y == b.y; }
};

// A door as drawn, in element-local coordinates: the hinge (x1, y1), the other
// end (x2, y2) and the angle by which the leaf turns into the room when open.
struct FloorDoor {
    FloorDoorSide side = FloorDoorSide::south;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double swing = 0;
};

// An opening in a hallway's wall, measured along that wall in hallway-local
// coordinates (not clipped to the wall); `gap` is how far the meeting hallway's
// end stands off this wall.
struct FloorCut {
    FloorDoorSide side = FloorDoorSide::north;
    double from = 0;
    double to = 0;
    double gap = 0;

    QString toString() const;
    friend bool operator==(const FloorCut& a, const FloorCut& b) {
        return a.side == b.side && a.from == b.from && a.to == b.to && a.gap == b.gap;
    }
};

size_t qHash(const FloorCut& cut, size_t seed = 0);

struct FloorElementData {
    QString name;
    FloorElementKind kind;
    double x, y, w, h;
    FloorDoorSide door;
    double doorAt;
    QList<FloorDoorSpot> extraDoors;
    bool waiting;
};

// A room, hallway or (in the stored form only) staff entry of the plan.
class FloorElement : public SharedRecord<FloorElementData> {
public:
    // Smallest sizes a stored element reads back with.
    static constexpr double kMinRoomSize = 96;
    static constexpr double kMinHallSize = 56;

    // Fields for copyWith; a field left empty keeps its value. The kind never changes.
    struct Changes {
        std::optional<QString> name = std::nullopt;
        std::optional<double> x = std::nullopt;
        std::optional<double> y = std::nullopt;
        std::optional<double> w = std::nullopt;
        std::optional<double> h = std::nullopt;
        std::optional<FloorDoorSide> door = std::nullopt;
        std::optional<double> doorAt = std::nullopt;
        std::optional<QList<FloorDoorSpot>> extraDoors = std::nullopt;
        std::optional<bool> waiting = std::nullopt;
    };

    FloorElement(const QString& name, FloorElementKind kind, double x, double y, double w, double h,
                 FloorDoorSide door = FloorDoorSide::south, double doorAt = 1.0,
                 const QList<FloorDoorSpot>& extraDoors = {}, bool waiting = false);

    const QString& name() const { return _d().name; }
    FloorElementKind kind() const { return _d().kind; }
    double x() const { return _d().x; }
    double y() const { return _d().y; }
    double w() const { return _d().w; }
    double h() const { return _d().h; }
    FloorDoorSide door() const { return _d().door; }
    double doorAt() const { return _d().doorAt; }
    const QList<FloorDoorSpot>& extraDoors() const { return _d().extraDoors; }
    bool waiting() const { return _d().waiting; }

    bool isRoom() const { return _d().kind == FloorElementKind::room; }
    bool isHall() const { return _d().kind == FloorElementKind::hall; }

    FloorElement copyWith(const Changes& changes) const;

    // The main door first, then the extra doors in order.
    QList<FloorDoorSpot> doors() const;
    // Index 0 moves the main door, 1..n an extra door; any other index changes nothing.
    FloorElement withDoor(int index, FloorDoorSide side, double at) const;
    // One more door on the first free wall of north, east, south, west at 1.0,
    // or on the south wall at 0.5 when every wall has one.
    FloorElement withAddedDoor() const;
    // Drops a door; the first remaining one becomes the main door. An element
    // with a single door, or an index out of range, is unchanged.
    FloorElement withoutDoor(int index) const;

    // The stored item tag of this element.
    QString tag() const;

    QString toString() const;

    // Extra doors compare as a collection: same count, each of the other's among ours.
    friend bool operator==(const FloorElement& a, const FloorElement& b);

private:
    explicit FloorElement(std::shared_ptr<const FloorElementData> d) : SharedRecord(std::move(d)) {}
};

size_t qHash(const FloorElement& element, size_t seed = 0);

struct FloorPlanData {
    // Palette indexes of the token colours when the plan sets none.
    static constexpr int kDefaultPatientColor = 6;
    static constexpr int kDefaultStaffColor = 5;

    QList<FloorElement> elements;
    bool locked = false;
    QStringList staff;
    int patientColor = kDefaultPatientColor;
    int staffColor = kDefaultStaffColor;
};

class FloorPlan : public SharedRecord<FloorPlanData> {
public:
    static constexpr int kDefaultPatientColor = FloorPlanData::kDefaultPatientColor;
    static constexpr int kDefaultStaffColor = FloorPlanData::kDefaultStaffColor;

    struct Changes {
        std::optional<QList<FloorElement>> elements = std::nullopt;
        std::optional<bool> locked = std::nullopt;
        std::optional<QStringList> staff = std::nullopt;
        std::optional<int> patientColor = std::nullopt;
        std::optional<int> staffColor = std::nullopt;
    };

    // The empty plan.
    FloorPlan();
    // `staff` is kept as an insertion-ordered set: repeats are dropped.
    explicit FloorPlan(const QList<FloorElement>& elements, bool locked = false, const QStringList& staff = {},
                       int patientColor = kDefaultPatientColor, int staffColor = kDefaultStaffColor);

    const QList<FloorElement>& elements() const { return _d().elements; }
    bool locked() const { return _d().locked; }
    const QStringList& staff() const { return _d().staff; }
    int patientColor() const { return _d().patientColor; }
    int staffColor() const { return _d().staffColor; }

    // Whether two plans hold the same lock, colours, staff names and elements
    // (element by element, in order).
    bool sameContentAs(const FloorPlan& other) const;

    // The first element of exactly that name.
    std::optional<FloorElement> byName(const QString& name) const;
    // The first room marked waiting.
    std::optional<FloorElement> waitingArea() const;
    // No elements; staff names, lock and colours do not count.
    bool isEmpty() const { return _d().elements.isEmpty(); }

    // Replaces the elements of that name in place, or appends.
    FloorPlan withElement(const FloorElement& element) const;
    FloorPlan without(const QString& name) const;
    // The staff set without that name.
    FloorPlan withStaff(const QString& name) const;
    // Renames to the trimmed new name; unchanged when that is blank, the same, or in use.
    FloorPlan renamed(const QString& oldName, const QString& newName) const;
    FloorPlan copyWith(const Changes& changes) const;

private:
    explicit FloorPlan(std::shared_ptr<const FloorPlanData> d) : SharedRecord(std::move(d)) {}
};

// A real as its shortest decimal form, whole values with ".0" ("288.0", "0.25").
QString floorRealText(double value);

}  // namespace corvane::models
