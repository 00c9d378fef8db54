/*
 * Reads, writes and copies one column of buttons, and filters hidden buttons out of a list of
 * columns. Sorting happens only on reading; from then on the list order counts, and copies and
 * output leave the sort orders as they are. Copying hands back the same record when neither the
 * title nor a button changed, which works because unchanged buttons keep their own records too.
 */
#include "models/layout/layout_item_set.h"

#include <algorithm>

namespace corvane::models {

namespace {

// Compares position by position, so swapping two different buttons counts as a change even though
// the set of buttons is the same.
bool sameItems(const QList<LayoutItem>& a, const QList<LayoutItem>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].isSameAs(b[i])) return false;
    return true;
}

}  // namespace

LayoutItemSet::LayoutItemSet(QString name, qint64 size, QString foregroundColor, QString backgroundColor, QString tag,
                             QList<LayoutItem> items)
    : SharedRecord(LayoutItemSetData{std::move(name), size, std::move(foregroundColor), std::move(backgroundColor),
                                     std::move(tag), std::move(items)}) {}

LayoutItemSet LayoutItemSet::fromJson(const Json& json) {
    LayoutItemSetData d;
    if (const Json* items = ci(json, "Items"); items && items->is_array()) {
        d.items.reserve(static_cast<qsizetype>(items->size()));
        for (const auto& element : *items)
            if (element.is_object()) d.items.append(LayoutItem::fromJson(element));
        // The sort must be stable because equal orders are common: a button without a "SortOrder"
        // gets 0. Orders 2, 0 and missing come out as the second, third and first element.
        std::stable_sort(d.items.begin(), d.items.end(),
                         [](const LayoutItem& a, const LayoutItem& b) { return a.sortOrder() < b.sortOrder(); });
    }
    d.name = textOf(ci(json, "Name"));
    d.size = asInt(ci(json, "Size"), 1);
    d.foregroundColor = textOf(ci(json, "ForegroundColor"), QStringLiteral("white"));
    d.backgroundColor = textOf(ci(json, "BackgroundColor"), QStringLiteral("black"));
    d.tag = textOf(ci(json, "Tag"));
    return LayoutItemSet(std::move(d));
}

Json LayoutItemSet::toJson() const {
    Json items = Json::array();
    for (const auto& item : _d().items) items.push_back(item.toJson());
    Json j = Json::object();
    j["MessageName"] = "LayoutItemSet";
    j["Name"] = toUtf8(name());
    j["Size"] = size();
    j["ForegroundColor"] = toUtf8(foregroundColor());
    j["BackgroundColor"] = toUtf8(backgroundColor());
    j["Tag"] = toUtf8(tag());
    j["Items"] = std::move(items);
    j["Active"] = true;
    j["MessageType"] = 5;
    return j;
}

LayoutItemSet LayoutItemSet::copyWith(const QList<LayoutItem>& items, const QString& title) const {
    // The title is checked first, so a renamed column skips the walk through its buttons.
    if (title == name() && sameItems(items, _d().items)) return *this;
    LayoutItemSetData n = _d();
    n.items = items;
    n.name = title;
    return LayoutItemSet(std::move(n));
}

LayoutItemSet LayoutItemSet::withItems(const QList<LayoutItem>& items) const { return copyWith(items, name()); }

QList<LayoutItemSet> visibleItemSets(const QList<LayoutItemSet>& sets) {
    QList<LayoutItemSet> out;
    out.reserve(sets.size());
    for (const auto& set : sets) {
        const bool anyHidden =
            std::any_of(set.items().begin(), set.items().end(), [](const LayoutItem& item) { return item.isHidden(); });
        // A column with nothing hidden goes through without a new button list being built.
        if (!anyHidden) {
            out.append(set);
            continue;
        }
        QList<LayoutItem> shown;
        for (const auto& item : set.items())
            if (!item.isHidden()) shown.append(item);
        // Appended even when nothing is left, so the result has as many columns as the input and
        // the same index means the same column in both. Buttons with orders 0, 1 and 2, the middle
        // one hidden, leave 0 and 2, not renumbered.
        out.append(set.withItems(shown));
    }
    return out;
}

}  // namespace corvane::models
