#pragma once

// Exact-key readers of the signal records (hub pages, acknowledgements, history):
// a missing key reads as null, every reader has a default and never throws.

#include "models/core/json_read.h"
#include "models/core/timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models::notifications {

// Null gives the empty text; anything else its text form.
inline QString readText(const Json* value) { return textOf(value); }
// An integer, a truncated real or a parsed text; 0 otherwise.
inline qint64 readInt(const Json* value) { return asInt(value, 0); }
// A non-empty text parsed as ISO-8601 (zone-less = local time); none otherwise.
std::optional<Timestamp> readDate(const Json* value);
// Elements' text forms, null elements as the empty text; not a list gives none.
inline QStringList readTextList(const Json* value) { return textList(value); }
// The reader's record of every object element; not a list gives none.
template <typename Record, typename Reader>
QList<Record> readObjects(const Json* value, Reader reader) {
    QList<Record> out;
    if (!value || !value->is_array()) return out;
    for (const auto& element : *value)
        if (element.is_object()) out.append(reader(element));
    return out;
}

}  // namespace corvane::models::notifications
