// Small JSON helpers for the local backend. The backend is a separate program and
// does not share the application's readers; these are just what it needs.
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>

namespace corvane::backend {

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// Requests nest a few levels; the limit keeps every later copy, print and
// comparison of a parsed value far from the end of the stack.
inline constexpr int maxRequestDepth = 512;
// The state file holds request values a few levels further in.
inline constexpr int maxStateDepth = 1024;

// True when brackets outside strings nest deeper than `limit`; reads the text without recursion.
inline bool nestedDeeperThan(const QByteArray& bytes, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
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
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

// Parses without throwing; nullopt for anything that is not JSON or nests deeper than `maxDepth`.
inline std::optional<Json> parseJson(const QByteArray& bytes, int maxDepth = maxRequestDepth) {
    if (nestedDeeperThan(bytes, maxDepth)) return std::nullopt;
    Json j = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

inline QByteArray dumpJson(const Json& j) {
    // Replace invalid UTF-8 instead of throwing: texts come from clients.
    return QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Text form of a member: strings as they are, numbers and flags as JSON text, null/absent as "".
inline QString textOf(const Json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (it->is_string()) return fromStd(it->get<std::string>());
    return QString::fromUtf8(dumpJson(*it));
}

inline std::optional<qint64> intOf(const Json& obj, const char* key) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_number_float()) {
        // Beyond the 64-bit range the conversion is undefined: such a number is no usable integer.
        const double d = std::trunc(it->get<double>());
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (it->is_string()) {
        bool ok = false;
        const qint64 v = fromStd(it->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return v;
    }
    return std::nullopt;
}

inline bool boolOf(const Json& obj, const char* key, bool fallback = false) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_string()) return fromStd(it->get<std::string>()).trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
    return fallback;
}

inline QStringList textListOf(const Json& obj, const char* key) {
    QStringList out;
    if (!obj.is_object()) return out;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return out;
    for (const auto& e : *it) {
        if (e.is_string())
            out << fromStd(e.get<std::string>());
        else if (!e.is_null())
            out << QString::fromUtf8(dumpJson(e));
    }
    return out;
}

inline Json jsonList(const QStringList& list) {
    Json a = Json::array();
    for (const auto& s : list) a.push_back(toStd(s));
    return a;
}

}  // namespace corvane::backend
