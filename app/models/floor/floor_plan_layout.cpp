/*
 * Converts a floor plan to the item set kept in its layout, and back. On the way out each room or
 * hallway becomes an item whose value is its name and whose tag carries the geometry, followed by
 * the staff names; lock and colours go into the set's own tag. On the way in floorElementFromItem
 * decodes one item at a time and floorPlanFromLayout sorts the results into elements and staff.
 * Both directions keep one entry per exact name, the first one winning, so an element beats a
 * staff entry written after it.
 */
#include "models/floor/floor_plan_layout.h"

#include "models/layout/layout_item.h"
#include "models/layout/tag_grammar.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace corvane::models {

namespace {

// Palette indexes run 0..9.
constexpr qint64 kLastColor = 9;

// A stored real; a value that is not a finite number reads as unparsable.
std::optional<double> realOf(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const double v = text->toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> colorOf(const QString& tag, const QString& key) {
    const auto text = tagValue(tag, key);
    if (!text) return std::nullopt;
    const auto n = parseIntText(*text);
    // The range is checked on the wide integer, before the cast narrows it. A bad index gives
    // none, so the caller keeps the colour it already has.
    if (!n || *n < 0 || *n > kLastColor) return std::nullopt;
    return static_cast<int>(*n);
}

const QString kStaffItemTag = QStringLiteral("floor;kind=staff;");

LayoutItem planItem(const QString& name, qsizetype position, const QString& tag) {
    return LayoutItem(name, position, QStringLiteral("none"), tag);
}

}  // namespace

std::optional<FloorElement> floorElementFromItem(const LayoutItem& item) {
    const QString& tag = item.tag();
    const QString name = item.value().trimmed();
    if (!hasTagToken(tag, QStringLiteral("floor")) || name.isEmpty()) return std::nullopt;
    // A missing or unknown kind is not rejected: anything but "staff" and "hall" ends up as a
    // room.
    const QString kind = tagValue(tag, QStringLiteral("kind")).value_or(QString()).toLower();
    // Staff items are stored without coordinates, so they must return before the coordinate check
    // below, which would drop them.
    if (kind == QLatin1String("staff")) return FloorElement(name, FloorElementKind::staff, 0, 0, 0, 0);

    const auto x = realOf(tagValue(tag, QStringLiteral("x")));
    const auto y = realOf(tagValue(tag, QStringLiteral("y")));
    const auto w = realOf(tagValue(tag, QStringLiteral("w")));
    const auto h = realOf(tagValue(tag, QStringLiteral("h")));
    if (!x || !y || !w || !h) return std::nullopt;

    const bool hall = kind == QLatin1String("hall");
    // Undersized elements are enlarged rather than refused: a stored width of 50 reads back as 96
    // for a room and 56 for a hallway.
    const double minSize = hall ? FloorElement::kMinHallSize : FloorElement::kMinRoomSize;
    const FloorDoorSide door = floorDoorSideFromCode(tagValue(tag, QStringLiteral("door")).value_or(QString()));
    const double doorAt = std::clamp(realOf(tagValue(tag, QStringLiteral("at"))).value_or(1.0), 0.0, 1.0);
    QList<FloorDoorSpot> extra;
    bool waiting = false;
    if (!hall) {
        const QString doors = tagValue(tag, QStringLiteral("doors")).value_or(QString());
        // Bad pieces are skipped one by one: "E:0.25,x,N:2" gives an east door at 0.25 and a north
        // door at 1.0. An empty text splits into one empty piece, which parse refuses for lack of
        // a colon.
        for (const QString& piece : doors.split(u',')) {
            if (auto spot = FloorDoorSpot::parse(piece.trimmed())) extra.append(*spot);
        }
        waiting = hasTagToken(tag, QStringLiteral("waiting"));
    }
    return FloorElement(name, hall ? FloorElementKind::hall : FloorElementKind::room, *x, *y, std::max(*w, minSize),
                        std::max(*h, minSize), door, doorAt, extra, waiting);
}

QString floorPlanSetTag(const FloorPlan& plan) {
    QString tag = QStringLiteral("floorplan;");
    if (plan.locked()) tag += QStringLiteral("locked=1;");
    if (plan.patientColor() != FloorPlan::kDefaultPatientColor) {
        tag += QStringLiteral("pcolor=") + QString::number(plan.patientColor()) + u';';
    }
    if (plan.staffColor() != FloorPlan::kDefaultStaffColor) {
        tag += QStringLiteral("scolor=") + QString::number(plan.staffColor()) + u';';
    }
    return tag;
}

QList<LayoutItemSet> floorPlanToSets(const FloorPlan& plan) {
    QList<LayoutItem> items;
    QSet<QString> written;
    for (const FloorElement& e : plan.elements()) {
        // A staff-kind element is skipped before its name is recorded, so the same name can still
        // be written from the staff list below.
        if (e.kind() == FloorElementKind::staff || written.contains(e.name())) continue;
        written.insert(e.name());
        // The position is the list's size before the append, so positions run 0, 1, 2 without gaps
        // even when entries are skipped.
        items.append(planItem(e.name(), items.size(), e.tag()));
    }
    for (const QString& name : plan.staff()) {
        if (written.contains(name)) continue;
        written.insert(name);
        items.append(planItem(name, items.size(), kStaffItemTag));
    }
    return {LayoutItemSet(QStringLiteral("Floor"), items.size(), QStringLiteral("white"), QStringLiteral("black"),
                          floorPlanSetTag(plan), items)};
}

FloorPlan floorPlanFromLayout(const Layout* layout) {
    if (!layout) return FloorPlan();
    QList<FloorElement> elements;
    QStringList staff;
    QSet<QString> seen;
    bool locked = false;
    int patientColor = FloorPlan::kDefaultPatientColor;
    int staffColor = FloorPlan::kDefaultStaffColor;
    for (const LayoutItemSet& set : layout->itemSets()) {
        // Either sign is enough: the marker anywhere in the tag, in any case, or the exact set
        // name.
        const bool counts = set.tag().toLower().contains(kFloorPlanSetMarker) || set.name() == QLatin1String("Floor");
        if (!counts) continue;
        // With several matching sets, a lock in one of them locks the plan, while for each colour
        // the last set with a valid index wins.
        if (tagValue(set.tag(), QStringLiteral("locked")) == QStringLiteral("1")) locked = true;
        if (auto c = colorOf(set.tag(), QStringLiteral("pcolor"))) patientColor = *c;
        if (auto c = colorOf(set.tag(), QStringLiteral("scolor"))) staffColor = *c;
        for (const LayoutItem& item : set.items()) {
            const auto element = floorElementFromItem(item);
            // The seen names span all matching sets, so a repeat in a later set is dropped too,
            // even if one entry is staff and the other a room.
            if (!element || seen.contains(element->name())) continue;
            seen.insert(element->name());
            if (element->kind() == FloorElementKind::staff) {
                staff.append(element->name());
            } else {
                elements.append(*element);
            }
        }
    }
    return FloorPlan(elements, locked, staff, patientColor, staffColor);
}

}  // namespace corvane::models
