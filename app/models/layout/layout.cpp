/*
 * Moves a layout between JSON and its shared record. Reading gathers the fields in a plain
 * LayoutData, passes each set on to LayoutItemSet::fromJson and wraps the result once it is
 * complete; writing walks the same tree through each set's toJson.
 */
#include "models/layout/layout.h"

namespace corvane::models {

Layout::Layout(QString layoutId, QString accountId, QString name, bool isDefault, bool horizontalControlButtons,
               QList<LayoutItemSet> itemSets)
    : SharedRecord(LayoutData{std::move(layoutId), std::move(accountId), std::move(name), isDefault,
                              horizontalControlButtons, std::move(itemSets)}) {}

Layout Layout::fromJson(const Json& json) {
    LayoutData d;
    if (const Json* sets = ci(json, "ItemSets"); sets && sets->is_array()) {
        // The array's size is only an upper bound, because elements that are not objects are
        // skipped. The sets keep document order.
        d.itemSets.reserve(static_cast<qsizetype>(sets->size()));
        for (const auto& element : *sets)
            if (element.is_object()) d.itemSets.append(LayoutItemSet::fromJson(element));
    }
    const Json* id = ci(json, "LayoutId");
    // An "Id" is looked up only here, so a "LayoutId" that is present but empty still wins over a
    // filled "Id".
    if (!id || id->is_null()) id = ci(json, "Id");
    d.layoutId = textOf(id);
    d.accountId = textOf(ci(json, "AccountId"));
    d.name = textOf(ci(json, "Name"));
    d.isDefault = asBool(ci(json, "IsDefault"));
    d.horizontalControlButtons = asBool(ci(json, "HorizontalControlButtons"));
    return Layout(std::move(d));
}

Json Layout::toCacheJson() const {
    Json sets = Json::array();
    for (const auto& set : itemSets()) sets.push_back(set.toJson());
    Json j = Json::object();
    j["LayoutId"] = toUtf8(layoutId());
    j["AccountId"] = toUtf8(accountId());
    j["Name"] = toUtf8(name());
    j["IsDefault"] = isDefault();
    j["HorizontalControlButtons"] = horizontalControlButtons();
    j["ItemSets"] = std::move(sets);
    return j;
}

}  // namespace corvane::models
