#pragma once

// Lenient readers shared by every record of the model. They never throw: a
// missing or mistyped value takes the caller's default.

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace corvane::models {

using Json = nlohmann::ordered_json;

// Text at the JSON boundary.
QString toQString(const std::string& utf8);
std::string toUtf8(const QString& text);

// Parses text as JSON; a parse failure reads as absent (never throws).
std::optional<Json> parseJson(std::string_view text);
std::optional<Json> parseJson(const QString& text);

// Case-insensitive key lookup: walks the map's keys in document order and the
// first key equal ignoring case wins. Null when absent or when `map` is not an object.
const Json* ci(const Json& map, std::string_view key);
// Exact-key lookup; null when absent or when `map` is not an object.
const Json* exact(const Json& map, std::string_view key);

// A boolean is itself; anything else is true exactly when its text form,
// lower-cased, is "true". Absent is false.
bool asBool(const Json* value);
// An integer is itself; a real is truncated toward zero; anything else is read as
// text (absent as empty) and parsed as an integer with optional sign and
// surrounding white space; text that does not parse gives the fallback.
qint64 asInt(const Json* value, qint64 fallback = 0);
// Text parsed as a decimal integer: optional sign, white space around it ignored;
// none when it does not parse or does not fit.
std::optional<qint64> parseIntText(const QString& text);
// The value's text form: a string itself, numbers in decimal, true/false as
// "true"/"false", null/absent as `fallback`.
QString textOf(const Json* value, const QString& fallback = {});
// A list gives its elements' text forms (null elements as empty text); anything
// else gives an empty list.
QStringList textList(const Json* value);

}  // namespace corvane::models
