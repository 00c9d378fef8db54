/*
 * Reads JSON leniently: bad input gives an empty optional, a null pointer or the caller's
 * fallback. parseJson limits nesting before it parses; ci and exact then look up a member and
 * return a pointer into the map. The as... and text functions accept a null pointer, so a lookup
 * can be passed straight to them and a missing key reads like an unusable value.
 */
#include "models/core/json_read.h"

#include <cmath>
#include <limits>
#include <vector>

namespace corvane::models {

namespace {

// Documents nested deeper than this read as absent: printing or comparing such a
// value recurses once per level and would exhaust the stack.
constexpr int kMaxParseDepth = 512;

bool isAscii(std::string_view s) {
    // The loop variable is unsigned because plain char may be signed, and bytes from 0x80 up would
    // then compare as negative.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// Bracket depth of raw JSON text, ignoring brackets inside strings.
bool nestedTooDeep(std::string_view text) {
    // Only the depth is counted; whether brackets pair up is left to the parser. 512 open brackets
    // pass and the 513th stops the scan.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash shields just the next character. In "a\"[" the inner quote does not end
            // the string, so the bracket after it is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxParseDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// True when a container nests deeper than the limit; walks iteratively.
bool valueTooDeep(const Json& root) {
    struct Frame {
        const Json* value;
        int depth;
    };
    // The explicit stack keeps this check from recursing as deeply as the values it is meant to
    // refuse. The root counts as level 1, which gives the same limit as nestedTooDeep.
    std::vector<Frame> stack{{&root, 1}};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        // Only the root can be a plain value here, since children are filtered before they are
        // pushed.
        if (!f.value->is_structured()) continue;
        if (f.depth > kMaxParseDepth) return true;
        for (const auto& child : *f.value)
            if (child.is_structured()) stack.push_back({&child, f.depth + 1});
    }
    return false;
}

}  // namespace

std::optional<qint64> parseIntText(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-') ++i;
    if (i == text.size()) return std::nullopt;
    // Only ASCII digits pass, so inner spaces, decimal points and digits of other scripts are
    // refused.
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9') return std::nullopt;
    bool ok = false;
    // toLongLong rejects a leading "+", so parse the digits and apply the sign.
    const qint64 magnitude = text.mid(i).toLongLong(&ok);
    // With the digits already checked, a failed conversion can only mean overflow. Negating is
    // fine because the magnitude is at most the largest qint64.
    if (ok) return text[0] == u'-' ? -magnitude : magnitude;
    // The one value whose magnitude does not fit.
    if (text[0] == u'-' && text.mid(i) == QStringLiteral("9223372036854775808"))
        return std::numeric_limits<qint64>::min();
    return std::nullopt;
}

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toUtf8(const QString& text) { return text.toStdString(); }

std::optional<Json> parseJson(std::string_view text) {
    // Must come before the parse, so that a document nested too deeply is never built.
    if (nestedTooDeep(text)) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value. The text "null" is no
    // error: it gives a JSON null, not an empty optional.
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<Json> parseJson(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return parseJson(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// Scans the keys one by one and returns the first match in the map's own order, so of "Name" and
// "name" only one is ever found. The pointer is good only while the map lives and the member stays
// in place.
const Json* ci(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    if (isAscii(key)) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            const std::string& k = it.key();
            // Comparing plain bytes spares a conversion to QString for each key in the common
            // case.
            if (isAscii(k)) {
                if (asciiEqualsIgnoreCase(k, key)) return &it.value();
            } else if (toQString(k).toLower() == QString::fromLatin1(key.data(), qsizetype(key.size())).toLower()) {
                // A non-ASCII key can still lower-case to an ASCII one (the Kelvin sign).
                return &it.value();
            }
        }
        return nullptr;
    }
    const QString wanted = QString::fromUtf8(key.data(), qsizetype(key.size())).toLower();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (toQString(it.key()).toLower() == wanted) return &it.value();
    return nullptr;
}

const Json* exact(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

bool asBool(const Json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (!value->is_string()) return false;  // no other text form reads "true"
    // Case is ignored but spaces are not: "TRUE" is true, " true" and "1" are false.
    return toQString(value->get_ref<const std::string&>()).toLower() == QLatin1String("true");
}

// Fractions are cut towards zero for numbers, so 2.9 gives 2 and -2.9 gives -2, but the string
// "2.9" gives the fallback because parseIntText takes digits only.
qint64 asInt(const Json* value, qint64 fallback) {
    if (!value) return fallback;
    if (value->is_number_integer()) {
        // is_number_integer holds for unsigned values too, so they are separated here; reading a
        // huge one as signed would turn it negative.
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            // Beyond the integer range reads as unparsable.
            return u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()) ? fallback
                                                                                      : static_cast<qint64>(u);
        }
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        // Truncation leaves NaN and infinity as they are, so the check below still catches them.
        // The lower bound, -2^63, is itself allowed, while 2^63 is the first double too large,
        // hence < on one side and >= on the other.
        const double d = std::trunc(value->get<double>());
        // Not finite or beyond the integer range reads as unparsable.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return fallback;
        return static_cast<qint64>(d);
    }
    if (value->is_string()) return parseIntText(toQString(value->get_ref<const std::string&>())).value_or(fallback);
    return fallback;  // null, true/false, lists and maps never read as a number
}

QString textOf(const Json* value, const QString& fallback) {
    if (!value || value->is_null() || value->is_discarded()) return fallback;
    if (value->is_string()) return toQString(value->get_ref<const std::string&>());
    if (value->is_boolean()) return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value->is_number_integer()) {
        // Unsigned values above the qint64 range are printed in full here, though asInt answers
        // them with its fallback.
        return value->is_number_unsigned() ? QString::number(value->get<std::uint64_t>())
                                           : QString::number(value->get<std::int64_t>());
    }
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // dump would write "null" for NaN and the infinities, so they are spelled out first.
        if (std::isnan(d)) return QStringLiteral("NaN");
        if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        // dump keeps the mark of a float: 2.0 reads "2.0", not "2".
        return toQString(Json(d).dump());
    }
    // A value that did not come through parseJson has had no depth check, and dump recurses.
    if (valueTooDeep(*value)) return fallback;
    // The replace handler swaps invalid UTF-8 for a replacement character; the default handler
    // would throw.
    return toQString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

QStringList textList(const Json* value) {
    QStringList out;
    if (!value || !value->is_array()) return out;
    out.reserve(static_cast<qsizetype>(value->size()));
    // Each element yields one entry, null included, so positions in the list match those in the
    // array.
    for (const auto& element : *value) out.append(textOf(&element));
    return out;
}

}  // namespace corvane::models
