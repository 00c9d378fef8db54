#include "models/board/composed_item.h"

#include "models/signals/signal_readers.h"

namespace corvane::models {

using notifications::_int;
using notifications::_str;

Acknowledgement Acknowledgement::fromJson(const Json& json) {
    return Acknowledgement(_str(exact(json, "UserId")), _str(exact(json, "DeviceId")));
}

namespace notifications {

LayoutItem LayoutItem::fromJson(const Json& json) {
    return LayoutItem(_int(exact(json, "SortOrder")), _str(exact(json, "Value")), _str(exact(json, "Sound")),
                      _str(exact(json, "Tag")));
}

std::optional<Timestamp> _date(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return Timestamp::parse(toQString(text));
}

}  // namespace notifications

}  // namespace corvane::models
