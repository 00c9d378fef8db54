/*
 * Reads and writes the device's arrangement as JSON, and makes and splits the keys that name its
 * buttons. Reading is lenient inside the lists, skipping elements of the wrong kind, so one bad
 * entry does not cost the rest.
 */
#include "models/board/button_arrangement.h"

namespace corvane::models {

std::optional<ArrangedColumn> ArrangedColumn::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const Json* title = exact(json, "t");
    QStringList keys;
    // A column whose "k" is missing or not a list is still kept, with no keys.
    if (const Json* k = exact(json, "k"); k && k->is_array()) {
        for (const auto& element : *k)
            if (element.is_string() && !element.get_ref<const std::string&>().empty())
                keys.append(toQString(element.get_ref<const std::string&>()));
    }
    return ArrangedColumn(textOf(title), std::move(keys));
}

Json ArrangedColumn::toJson() const {
    Json keys = Json::array();
    for (const QString& key : _keys) keys.push_back(toUtf8(key));
    Json j = Json::object();
    j["t"] = toUtf8(_title);
    j["k"] = std::move(keys);
    return j;
}

std::optional<ButtonArrangement> ButtonArrangement::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const Json* c = exact(json, "c");
    if (!c || !c->is_array()) return std::nullopt;
    QList<ArrangedColumn> columns;
    for (const auto& element : *c)
        if (auto column = ArrangedColumn::fromJson(element)) columns.append(std::move(*column));
    if (columns.isEmpty()) return std::nullopt;
    return ButtonArrangement(std::move(columns));
}

Json ButtonArrangement::toJson() const {
    Json columns = Json::array();
    for (const auto& column : _columns) columns.push_back(column.toJson());
    Json j = Json::object();
    j["c"] = std::move(columns);
    return j;
}

QString arrangementLabelKey(const LayoutItem& button, ButtonPurpose purpose) {
    return QStringLiteral("p:") + buttonPurposeName(purpose) + u':' + button.value().trimmed();
}

// The label key is stored even beside an id, which lets a button be found by label once its id no
// longer matches.
QString arrangementKey(const LayoutItem& button, ButtonPurpose purpose) {
    if (const auto id = button.buttonId())
        return QStringLiteral("b:") + *id + u'|' + arrangementLabelKey(button, purpose);
    return arrangementLabelKey(button, purpose);
}

std::pair<std::optional<QString>, std::optional<QString>> splitArrangementKey(const QString& key) {
    if (!key.startsWith(QLatin1String("b:"))) return {std::nullopt, key};
    // The first bar ends the id, so a label may hold bars itself. "b:7|p:who:Anna" splits into "7"
    // and "p:who:Anna", "b:7" gives an id alone, and a key without "b:" is wholly a label key.
    const qsizetype bar = key.indexOf(u'|');
    if (bar < 0) return {key.mid(2), std::nullopt};
    return {key.mid(2, bar - 2), key.mid(bar + 1)};
}

}  // namespace corvane::models
