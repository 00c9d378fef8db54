/*
 * Converts one button to and from its cache object and its layout item by walking the shared field
 * list. The public functions know only the rows; overloads chosen by each field's type do the
 * reading and writing. Both readers start from default data with the tone set to the position,
 * then replace a field only when its stored value can be read. A new field of a type already
 * handled needs no change here, while a new type needs its own readStoredText, cacheValue and
 * tagToken.
 */
#include "models/rooms/room_state_stored_form.h"

#include "models/core/whole_number.h"
#include "models/layout/tag_grammar.h"
#include "models/rooms/room_state_button_fields.h"

#include <limits>
#include <type_traits>

namespace corvane::models {

namespace {

using std::chrono::seconds;

// A field read from its stored text; text that does not read leaves it as it is.
void readStoredText(QString& field, const std::optional<QString>& text) {
    // A text that is present but empty is still assigned; only a missing one keeps the default.
    if (text) field = *text;
}

void readStoredText(int& field, const std::optional<QString>& text) {
    const auto number = parseWholeNumber(text.value_or(QString()));
    // The range is tested before the cast, since a number such as 3000000000 does not fit an int;
    // it leaves the field as it was.
    if (number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
        field = static_cast<int>(*number);
}

// countdownFromSeconds decides what is a valid countdown; when it gives none, the field is not
// touched.
void readStoredText(std::optional<seconds>& field, const std::optional<QString>& text) {
    if (auto countdown = countdownFromSeconds(text)) field = countdown;
}

// Only a real boolean reads as a flag in the cache.
void readCacheValue(bool& field, const Json* value) {
    // A stored 1 or "true" keeps the default, and testing the type first stops get from throwing
    // on a mismatch.
    if (value && value->is_boolean()) field = value->get<bool>();
}

// A bool takes the plain overload above, which wins over a template. Other types go through text,
// so cache and tag share the same parsing.
template <typename Value>
void readCacheValue(Value& field, const Json* value) {
    if (value) readStoredText(field, textOf(value));
}

Json cacheValue(const QString& value) { return toUtf8(value); }
Json cacheValue(int value) { return value; }
Json cacheValue(bool value) { return value; }
// The library chooses the integer type of a seconds count, so it is fixed to 64 bits for the JSON.
Json cacheValue(seconds value) { return static_cast<qint64>(value.count()); }

template <typename Value>
void writeCacheValue(Json& object, std::string_view key, const Value& value) {
    object[std::string(key)] = cacheValue(value);
}

// An empty optional writes no key at all, and the reader then finds nothing and keeps the default.
template <typename Value>
void writeCacheValue(Json& object, std::string_view key, const std::optional<Value>& value) {
    if (value) writeCacheValue(object, key, *value);
}

// A flag is a bare token.
void readTagToken(bool& field, const QString& tag, const QString& key) {
    // The token can only switch the flag on; its absence leaves the default.
    if (hasTagToken(tag, key)) field = true;
}

template <typename Value>
void readTagToken(Value& field, const QString& tag, const QString& key) {
    readStoredText(field, tagValue(tag, key));
}

QString keyText(std::string_view key) { return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())); }

QString tagToken(std::string_view key, const QString& value) { return keyText(key) + u'=' + value + u';'; }
QString tagToken(std::string_view key, int value) { return tagToken(key, QString::number(value)); }
// A false flag adds nothing to the tag, because the token's presence alone means true.
QString tagToken(std::string_view key, bool value) { return value ? keyText(key) + u';' : QString(); }
QString tagToken(std::string_view key, seconds value) { return tagToken(key, QString::number(value.count())); }

template <typename Value>
QString tagToken(std::string_view key, const std::optional<Value>& value) {
    return value ? tagToken(key, *value) : QString();
}

}  // namespace

Json roomStateButtonToCache(const RoomStateButton& button) {
    Json object = Json::object();
    forEachRoomStateButtonField(
        [&](const auto& field) { writeCacheValue(object, field.cacheKey, button.fields().*field.member); });
    return object;
}

RoomStateButtonData roomStateButtonFromCache(const Json& object, int position) {
    RoomStateButtonData data;
    // This must come before the walk, or it would overwrite a tone that was read from the object.
    data.tone = position;
    forEachRoomStateButtonField(
        [&](const auto& field) { readCacheValue(data.*field.member, exact(object, field.cacheKey)); });
    return data;
}

LayoutItem roomStateButtonToItem(const RoomStateButton& button, qint64 sortOrder) {
    QString value;
    QString tag = QStringLiteral("roomstate;");
    // Naming the row's type lets `if constexpr` drop the value branch for other types, where
    // assigning the field to a QString would not compile.
    forEachRoomStateButtonField([&]<typename Value>(const RoomStateButtonField<Value>& field) {
        const Value& fieldValue = button.fields().*field.member;
        if constexpr (std::is_same_v<Value, QString>) {
            if (field.tagKey.empty()) {
                value = fieldValue;
                return;
            }
        }
        // A button with id "ready", tone 0, alerts on and a one-hour countdown ends as
        // "roomstate;id=ready;tone=0;alert;countdown=3600;".
        tag += tagToken(field.tagKey, fieldValue);
    });
    return LayoutItem(value, sortOrder, QStringLiteral("none"), tag);
}

RoomStateButtonData roomStateButtonFromItem(const LayoutItem& item, int position) {
    RoomStateButtonData data;
    data.tone = position;
    forEachRoomStateButtonField([&]<typename Value>(const RoomStateButtonField<Value>& field) {
        if constexpr (std::is_same_v<Value, QString>) {
            if (field.tagKey.empty()) {
                data.*field.member = item.value();
                return;
            }
        }
        readTagToken(data.*field.member, item.tag(), keyText(field.tagKey));
    });
    return data;
}

}  // namespace corvane::models
