/*
 * Reads the small records inside a delivered page, taking each field by its exact key through the
 * shared readers, and parses date texts into timestamps.
 */
#include "models/board/composed_item.h"

#include "models/signals/signal_readers.h"

namespace corvane::models {

using notifications::readInt;
using notifications::readText;

Acknowledgement Acknowledgement::fromJson(const Json& json) {
    return Acknowledgement(readText(exact(json, "UserId")), readText(exact(json, "DeviceId")));
}

namespace notifications {

LayoutItem LayoutItem::fromJson(const Json& json) {
    return LayoutItem(readInt(exact(json, "SortOrder")), readText(exact(json, "Value")), readText(exact(json, "Sound")),
                      readText(exact(json, "Tag")));
}

std::optional<Timestamp> readDate(const Json* value) {
    // The kind is checked first because get_ref needs a string; missing, non-text and empty values
    // all give none.
    if (!value || !value->is_string()) return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return Timestamp::parse(toQString(text));
}

}  // namespace notifications

}  // namespace corvane::models
