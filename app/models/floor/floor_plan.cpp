/*
 * Keeps floor elements and the plan around them as values that are not edited in place: a change
 * works on a copy, and the caller must keep the returned result. FloorPlan finds its elements by
 * exact name, and its editing methods end in copyWith, which builds the new record. The text
 * helpers feed tag(), the stored form of an element, and the toString() methods, while
 * FloorDoorSpot::parse reads one door back. Door index 0 is the main door and 1 onward are the
 * extra ones.
 */
#include "models/floor/floor_plan.h"

#include <QHashFunctions>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace corvane::models {

namespace {

QStringList uniqueNames(const QStringList& names) {
    QStringList out;
    for (const QString& name : names) {
        if (!out.contains(name)) out.append(name);
    }
    return out;
}

// A whole number of plan units as the stored form writes it; -0 writes as 0.
QString wholeText(double value) {
    // Infinity and NaN are written as 0, so a position or size in the tag is always a number.
    if (!std::isfinite(value)) return QStringLiteral("0");
    return QString::number(std::round(value) + 0.0, 'f', 0);
}

}  // namespace

QString floorRealText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole numbers keep one decimal, so 288 gives 288.0, while 0.5 takes the shortest form that
    // reads back the same. From 1e21 on, whole numbers take that form too.
    if (value == std::trunc(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString floorElementKindName(FloorElementKind kind) {
    switch (kind) {
        case FloorElementKind::room: return QStringLiteral("room");
        case FloorElementKind::hall: return QStringLiteral("hall");
        case FloorElementKind::staff: return QStringLiteral("staff");
    }
    return QStringLiteral("room");
}

QString floorDoorSideCode(FloorDoorSide side) {
    switch (side) {
        case FloorDoorSide::north: return QStringLiteral("N");
        case FloorDoorSide::east: return QStringLiteral("E");
        case FloorDoorSide::south: return QStringLiteral("S");
        case FloorDoorSide::west: return QStringLiteral("W");
    }
    return QStringLiteral("S");
}

FloorDoorSide floorDoorSideFromCode(const QString& text) {
    const QString code = text.trimmed().toUpper();
    if (code == QLatin1String("N")) return FloorDoorSide::north;
    if (code == QLatin1String("E")) return FloorDoorSide::east;
    if (code == QLatin1String("W")) return FloorDoorSide::west;
    // South stands for S and for any unknown code, so reading a side cannot fail.
    return FloorDoorSide::south;
}

// Only two decimals are kept, so a position of 0.333 comes back from parse as 0.33.
QString FloorDoorSpot::code() const { return floorDoorSideCode(side) + u':' + QString::number(at, 'f', 2); }

std::optional<FloorDoorSpot> FloorDoorSpot::parse(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) return std::nullopt;
    bool ok = false;
    const double at = text.mid(colon + 1).trimmed().toDouble(&ok);
    // A spot that is not a finite number is as unreadable as one that does not parse.
    if (!ok || !std::isfinite(at)) return std::nullopt;
    // A position out of range is pulled in rather than refused: "e:1.7" gives the east wall at 1,
    // and "x:0.5" the south wall at 0.5.
    return FloorDoorSpot{floorDoorSideFromCode(text.left(colon)), std::clamp(at, 0.0, 1.0)};
}

QString FloorDoorSpot::toString() const { return QStringLiteral("FloorDoorSpot(") + code() + u')'; }

QString FloorPoint::toString() const {
    return QStringLiteral("FloorPoint(") + floorRealText(x) + QStringLiteral(", ") + floorRealText(y) + u')';
}

QString FloorCut::toString() const {
    QString out = QStringLiteral("FloorCut(") + floorDoorSideCode(side) + u' ' + floorRealText(from) +
                  QStringLiteral("..") + floorRealText(to);
    if (gap > 0) out += QStringLiteral(" gap ") + floorRealText(gap);
    return out + u')';
}

size_t qHash(const FloorCut& cut, size_t seed) {
    return qHashMulti(seed, static_cast<int>(cut.side), cut.from, cut.to, cut.gap);
}

FloorElement::FloorElement(const QString& name, FloorElementKind kind, double x, double y, double w, double h,
                           FloorDoorSide door, double doorAt, const QList<FloorDoorSpot>& extraDoors, bool waiting)
    : SharedRecord(FloorElementData{name, kind, x, y, w, h, door, doorAt, extraDoors, waiting}) {}

FloorElement FloorElement::copyWith(const Changes& c) const {
    const FloorElementData& data = _d();
    FloorElementData n{c.name.value_or(data.name),
                       data.kind,
                       c.x.value_or(data.x),
                       c.y.value_or(data.y),
                       c.w.value_or(data.w),
                       c.h.value_or(data.h),
                       c.door.value_or(data.door),
                       c.doorAt.value_or(data.doorAt),
                       c.extraDoors.value_or(data.extraDoors),
                       c.waiting.value_or(data.waiting)};
    // With nothing changed the same record is handed back, not an equal copy. Extra doors are
    // compared in order here, so reordering them makes a new record, although operator== calls the
    // two equal.
    if (n.name == data.name && n.x == data.x && n.y == data.y && n.w == data.w && n.h == data.h &&
        n.door == data.door && n.doorAt == data.doorAt && n.extraDoors == data.extraDoors &&
        n.waiting == data.waiting) {
        return *this;
    }
    return FloorElement(std::make_shared<const FloorElementData>(std::move(n)));
}

QList<FloorDoorSpot> FloorElement::doors() const {
    QList<FloorDoorSpot> out;
    out.reserve(_d().extraDoors.size() + 1);
    out.append(FloorDoorSpot{_d().door, _d().doorAt});
    out.append(_d().extraDoors);
    return out;
}

FloorElement FloorElement::withDoor(int index, FloorDoorSide side, double at) const {
    if (index == 0) return copyWith({.door = side, .doorAt = at});
    // Index 1 is the first extra door, so the highest valid index equals the number of extra
    // doors. An index outside that range leaves the element as it is.
    if (index < 0 || index > _d().extraDoors.size()) return *this;
    QList<FloorDoorSpot> extra = _d().extraDoors;
    extra[index - 1] = FloorDoorSpot{side, at};
    return copyWith({.extraDoors = extra});
}

FloorElement FloorElement::withAddedDoor() const {
    const QList<FloorDoorSpot> all = doors();
    auto used = [&all](FloorDoorSide side) {
        return std::any_of(all.begin(), all.end(), [side](const FloorDoorSpot& s) { return s.side == side; });
    };
    // Used when all four walls already have a door. Otherwise the first free wall in the order
    // north, east, south, west gets one at position 1, so a room with only a south door gains a
    // north one.
    FloorDoorSpot added{FloorDoorSide::south, 0.5};
    for (FloorDoorSide side : {FloorDoorSide::north, FloorDoorSide::east, FloorDoorSide::south, FloorDoorSide::west}) {
        if (!used(side)) {
            added = FloorDoorSpot{side, 1.0};
            break;
        }
    }
    QList<FloorDoorSpot> extra = _d().extraDoors;
    extra.append(added);
    return FloorElement(std::make_shared<const FloorElementData>(FloorElementData{
        _d().name, _d().kind, _d().x, _d().y, _d().w, _d().h, _d().door, _d().doorAt, extra, _d().waiting}));
}

FloorElement FloorElement::withoutDoor(int index) const {
    QList<FloorDoorSpot> all = doors();
    // The last remaining door cannot be removed, which also leaves takeFirst below a door to take.
    if (all.size() < 2 || index < 0 || index >= all.size()) return *this;
    all.removeAt(index);
    // Taking out index 0 promotes the first extra door: south, north, east without index 0 leaves
    // north as the main door and east as the extra one.
    const FloorDoorSpot main = all.takeFirst();
    return FloorElement(std::make_shared<const FloorElementData>(
        FloorElementData{_d().name, _d().kind, _d().x, _d().y, _d().w, _d().h, main.side, main.at, all, _d().waiting}));
}

QString FloorElement::tag() const {
    const FloorElementData& data = _d();
    // A staff element is written with its kind only; its position, size and doors do not reach the
    // tag.
    if (data.kind == FloorElementKind::staff) return QStringLiteral("floor;kind=staff;");
    QString t = QStringLiteral("floor;");
    t += QStringLiteral("x=") + wholeText(data.x) + u';';
    t += QStringLiteral("y=") + wholeText(data.y) + u';';
    t += QStringLiteral("w=") + wholeText(data.w) + u';';
    t += QStringLiteral("h=") + wholeText(data.h) + u';';
    t += QStringLiteral("door=") + floorDoorSideCode(data.door) + u';';
    // Left out at position 1: a 288 x 192 room at 0,0 with a single south door there gives
    // floor;x=0;y=0;w=288;h=192;door=S; and names no kind, as only hallways and staff do.
    if (data.doorAt < 1) t += QStringLiteral("at=") + QString::number(data.doorAt, 'f', 2) + u';';
    if (!data.extraDoors.isEmpty()) {
        QStringList codes;
        for (const FloorDoorSpot& spot : data.extraDoors) codes.append(spot.code());
        t += QStringLiteral("doors=") + codes.join(u',') + u';';
    }
    if (data.kind == FloorElementKind::hall) t += QStringLiteral("kind=hall;");
    if (data.waiting) t += QStringLiteral("waiting;");
    return t;
}

QString FloorElement::toString() const {
    const FloorElementData& data = _d();
    QString out = QStringLiteral("FloorElement(") + data.name + u' ' + floorElementKindName(data.kind) + u' ' +
                  floorRealText(data.x) + u',' + floorRealText(data.y) + u' ' + floorRealText(data.w) + u'x' +
                  floorRealText(data.h) + QStringLiteral(" door=") + floorDoorSideCode(data.door);
    if (data.waiting) out += QStringLiteral(" waiting");
    return out + u')';
}

// The same extra doors in another order still compare equal, but main door must match main door. A
// NaN among the numbers makes an element unequal even to itself.
bool operator==(const FloorElement& a, const FloorElement& b) {
    const auto& x = a._d();
    const auto& y = b._d();
    if (!(x.name == y.name && x.kind == y.kind && x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h &&
          x.door == y.door && x.doorAt == y.doorAt && x.waiting == y.waiting &&
          x.extraDoors.size() == y.extraDoors.size())) {
        return false;
    }
    for (const FloorDoorSpot& spot : y.extraDoors) {
        if (!x.extraDoors.contains(spot)) return false;
    }
    return true;
}

// Only the number of extra doors goes in. Equal elements may hold them in different order, and
// hashing the list itself would give them different hashes and break lookups.
size_t qHash(const FloorElement& e, size_t seed) {
    return qHashMulti(seed, e.name(), static_cast<int>(e.kind()), e.x(), e.y(), e.w(), e.h(),
                      static_cast<int>(e.door()), e.doorAt(), e.extraDoors().size(), e.waiting());
}

FloorPlan::FloorPlan() = default;

// Staff names are made distinct here, but elements are taken as given, without a check for
// repeated names.
FloorPlan::FloorPlan(const QList<FloorElement>& elements, bool locked, const QStringList& staff, int patientColor,
                     int staffColor)
    : SharedRecord(FloorPlanData{elements, locked, uniqueNames(staff), patientColor, staffColor}) {}

// Elements and staff names must match in order too, unlike the extra doors inside an element.
bool FloorPlan::sameContentAs(const FloorPlan& other) const {
    if (isSameAs(other)) return true;
    return _d().locked == other._d().locked && _d().patientColor == other._d().patientColor &&
           _d().staffColor == other._d().staffColor && _d().staff == other._d().staff &&
           _d().elements == other._d().elements;
}

// Case matters, and the first match wins. The result is a copy, so a changed element has to go
// back through withElement.
std::optional<FloorElement> FloorPlan::byName(const QString& name) const {
    for (const FloorElement& e : _d().elements) {
        if (e.name() == name) return e;
    }
    return std::nullopt;
}

std::optional<FloorElement> FloorPlan::waitingArea() const {
    for (const FloorElement& e : _d().elements) {
        if (e.isRoom() && e.waiting()) return e;
    }
    return std::nullopt;
}

// Every element of that name is replaced where it stands, which keeps the plan's order; an unknown
// name goes to the end.
FloorPlan FloorPlan::withElement(const FloorElement& element) const {
    QList<FloorElement> out = _d().elements;
    bool found = false;
    for (FloorElement& e : out) {
        if (e.name() == element.name()) {
            e = element;
            found = true;
        }
    }
    if (!found) out.append(element);
    return copyWith({.elements = out});
}

FloorPlan FloorPlan::without(const QString& name) const {
    QList<FloorElement> out = _d().elements;
    const auto removed = out.removeIf([&name](const FloorElement& e) { return e.name() == name; });
    // Returning early hands back the same plan, whereas copyWith would build a new record even
    // with nothing changed.
    if (removed == 0) return *this;
    return copyWith({.elements = out});
}

// Returns the plan with this name taken out of the staff list; elements of that name stay.
FloorPlan FloorPlan::withStaff(const QString& name) const {
    if (!_d().staff.contains(name)) return *this;
    QStringList out = _d().staff;
    out.removeAll(name);
    return copyWith({.staff = out});
}

FloorPlan FloorPlan::renamed(const QString& oldName, const QString& newName) const {
    const QString name = newName.trimmed();
    // A name already in the plan is refused, since lookups go by name. The check is
    // case-sensitive, so "lobby" can become "Lobby". The staff list is not touched by a rename.
    if (name.isEmpty() || name == oldName || byName(name)) return *this;
    QList<FloorElement> out = _d().elements;
    bool any = false;
    for (FloorElement& e : out) {
        if (e.name() == oldName) {
            e = e.copyWith({.name = name});
            any = true;
        }
    }
    if (!any) return *this;
    return copyWith({.elements = out});
}

FloorPlan FloorPlan::copyWith(const Changes& c) const {
    const FloorPlanData& data = _d();
    // New staff names are made distinct here because this path does not go through the public
    // constructor; the old list is reused as it is.
    FloorPlanData n{c.elements.value_or(data.elements), c.locked.value_or(data.locked),
                    c.staff ? uniqueNames(*c.staff) : data.staff, c.patientColor.value_or(data.patientColor),
                    c.staffColor.value_or(data.staffColor)};
    return FloorPlan(std::make_shared<const FloorPlanData>(std::move(n)));
}

}  // namespace corvane::models
