/*
 * Keeps preferences in memory as two sets, decoded values and raw JSON entries that did not
 * decode, and mirrors both to one JSON file. The constructor loads that file once, and later reads
 * are answered from memory. A write or removal edits copies of both sets, persists the copies and
 * only then adopts them, so a failed save leaves memory as it was. A load error stays set for the
 * object's lifetime, and read, write, remove and keys then return it without doing anything else.
 */
#include "platform/preferences/file_preference_store.h"

#include "models/core/json_read.h"
#include "platform/platform_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace corvane::platform {

namespace {

using Json = nlohmann::ordered_json;
using models::toQString;
using models::toUtf8;

// Layout of the file: {"format": 1, "values": {"<key>": {"kind": "...", "value": ...}}}.
constexpr int kFormat = 1;

// These words are stored on disk and matched by decode, so changing one would leave existing
// entries of that kind undecodable. They are separate from the message wording of kindName, which
// says "text list" where the file says "textList".
const char* kindWord(PreferenceKind kind) {
    switch (kind) {
        case PreferenceKind::text: return "text";
        case PreferenceKind::flag: return "flag";
        case PreferenceKind::real: return "real";
        case PreferenceKind::textList: return "textList";
    }
    return "text";
}

// JSON has no NaN or infinities; they are written as words.
Json encodeReal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// Reverses encodeReal. Integers count as numbers too, so a stored 3 reads as 3.0; a word other
// than the three written above, such as "nan", gives nullopt.
std::optional<double> decodeReal(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const auto& word = value.get_ref<const std::string&>();
        if (word == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (word == "Infinity") return std::numeric_limits<double>::infinity();
        if (word == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

// The kind is stored beside the value because JSON alone could not tell an infinite real, written
// as the word "Infinity", from a text with the same letters.
Json encode(const PreferenceValue& value) {
    Json entry = Json::object();
    entry["kind"] = kindWord(kindOf(value));
    switch (kindOf(value)) {
        case PreferenceKind::text: entry["value"] = toUtf8(std::get<QString>(value)); break;
        case PreferenceKind::flag: entry["value"] = std::get<bool>(value); break;
        case PreferenceKind::real: entry["value"] = encodeReal(std::get<double>(value)); break;
        case PreferenceKind::textList: {
            Json list = Json::array();
            for (const QString& item : std::get<QStringList>(value)) list.push_back(toUtf8(item));
            entry["value"] = std::move(list);
            break;
        }
    }
    return entry;
}

// Accepts an entry only when its kind word and the JSON type of its value agree, and never
// converts: {"kind": "flag", "value": 1} gives nullopt, not true. On nullopt the caller keeps the
// raw entry.
std::optional<PreferenceValue> decode(const Json& entry) {
    // The contains checks must come before the lookups below, since operator[] on a const JSON
    // object requires the key to exist.
    if (!entry.is_object() || !entry.contains("kind") || !entry.contains("value")) return std::nullopt;
    const Json& kind = entry["kind"];
    const Json& value = entry["value"];
    if (!kind.is_string()) return std::nullopt;
    const auto& word = kind.get_ref<const std::string&>();
    if (word == "text" && value.is_string()) return PreferenceValue(toQString(value.get<std::string>()));
    if (word == "flag" && value.is_boolean()) return PreferenceValue(value.get<bool>());
    if (word == "real") {
        if (auto real = decodeReal(value)) return PreferenceValue(*real);
        return std::nullopt;
    }
    if (word == "textList" && value.is_array()) {
        QStringList list;
        for (const Json& item : value) {
            // One item that is not text refuses the whole list, so a shortened list is never
            // passed off as the stored one.
            if (!item.is_string()) return std::nullopt;
            list.append(toQString(item.get<std::string>()));
        }
        return PreferenceValue(list);
    }
    return std::nullopt;
}

}  // namespace

QString FilePreferenceStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvane/preferences.json");
}

// Construction does not report a failed load itself; it shows in loadError and in the result of
// each later operation.
FilePreferenceStore::FilePreferenceStore(QString filePath, QObject* parent)
    : PreferenceStore(parent), _filePath(std::move(filePath)) {
    _load();
}

FilePreferenceStore::~FilePreferenceStore() = default;

void FilePreferenceStore::_load() {
    QFile file(_filePath);
    // A missing file is an ordinary empty store, not an error; the first successful write creates
    // it.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        _loadError = PreferenceError{QStringLiteral("cannot read %1: %2").arg(_filePath, file.errorString())};
        qCWarning(lcPreferences).noquote() << "preferences unavailable:" << _loadError->message;
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading broke off, so the error state decides
    // whether the bytes are the whole file.
    if (file.error() != QFileDevice::NoError) {
        _loadError = PreferenceError{QStringLiteral("cannot read %1: %2").arg(_filePath, file.errorString())};
        qCWarning(lcPreferences).noquote() << "preferences unavailable:" << _loadError->message;
        return;
    }
    file.close();

    // The shared reader refuses nesting too deep to copy or write back without
    // exhausting the stack; such a file is damaged like one that does not parse.
    const std::optional<Json> parsed = models::parseJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    // The order of the tests matters: each one makes the next lookup valid. Only an object under
    // "values" is required; the "format" number is not examined.
    const bool usable = parsed && parsed->is_object() && parsed->contains("values") && (*parsed)["values"].is_object();
    if (!usable) {
        // Keep the damaged file for inspection; only then is it safe to start afresh.
        const QString aside = _filePath + QStringLiteral(".unreadable-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        // The file is copied, not moved, so the damaged one stays in place until the first
        // successful write replaces it. If the copy fails, the load error blocks writes and
        // thereby protects the only remaining original.
        if (!QFile::copy(_filePath, aside)) {
            _loadError = PreferenceError{QStringLiteral("%1 does not parse and cannot be kept aside").arg(_filePath)};
            qCWarning(lcPreferences).noquote() << "preferences unavailable:" << _loadError->message;
            return;
        }
        qCWarning(lcPreferences).noquote() << "preferences file did not parse; kept as" << aside << "and started empty";
        return;
    }
    // An entry that does not decode does not fail the load: it goes to _foreign under its key
    // while its neighbours load normally.
    for (const auto& [key, entry] : (*parsed)["values"].items()) {
        if (auto value = decode(entry)) {
            _values.insert(toQString(key), *value);
        } else {
            qCWarning(lcPreferences).noquote() << "preference entry kept unread:" << toQString(key);
            _foreign[key] = entry;
        }
    }
}

// Keeps absence and unreadability apart: an unknown key is a success holding nullopt, while a key
// in _foreign is an error, so a caller does not mistake an existing value for a missing one.
PrefResult<std::optional<PreferenceValue>> FilePreferenceStore::read(const QString& key) const {
    if (_loadError) return *_loadError;
    auto it = _values.constFind(key);
    if (it != _values.constEnd()) return std::optional<PreferenceValue>(*it);
    if (_foreign.contains(toUtf8(key))) {
        return PreferenceError{QStringLiteral("\"%1\" holds a value this build cannot read").arg(key)};
    }
    return std::optional<PreferenceValue>();
}

PrefStatus FilePreferenceStore::write(const QString& key, const PreferenceValue& value) {
    if (_loadError) return *_loadError;
    Entries values = _values;
    values.insert(key, value);
    Json foreign = _foreign;
    // The new value takes over the key. Left in _foreign as well, the key would be listed twice by
    // keys.
    foreign.erase(toUtf8(key));
    PrefStatus status = _persist(values, foreign);
    if (!status) return status;
    _values = std::move(values);
    _foreign = std::move(foreign);
    return {};
}

PrefStatus FilePreferenceStore::remove(const QString& key) {
    if (_loadError) return *_loadError;
    const std::string utf8 = toUtf8(key);
    // An absent key returns before _persist, so removing it leaves the file untouched. An entry
    // that could not be decoded can still be removed.
    if (!_values.contains(key) && !_foreign.contains(utf8)) return {};
    Entries values = _values;
    values.remove(key);
    Json foreign = _foreign;
    foreign.erase(utf8);
    PrefStatus status = _persist(values, foreign);
    if (!status) return status;
    _values = std::move(values);
    _foreign = std::move(foreign);
    return {};
}

// Includes entries that did not decode, so read can fail for a key listed here. Decoded keys come
// first in QMap's sorted order, then the raw ones.
PrefResult<QStringList> FilePreferenceStore::keys() const {
    if (_loadError) return *_loadError;
    QStringList all = _values.keys();
    for (const auto& [key, entry] : _foreign.items()) {
        Q_UNUSED(entry);
        all.append(toQString(key));
    }
    return all;
}

// Comparing with the full size catches a short write as well as the -1 that QIODevice returns on
// error.
bool FilePreferenceStore::_writeContent(QIODevice& out, const QByteArray& content) {
    return out.write(content) == content.size();
}

// Works from the sets it is given, not from the members, so callers can try a change before
// adopting it. Raw entries go in first and encoded values on top, and the complete file is
// rewritten each time, however small the change.
PrefStatus FilePreferenceStore::_persist(const Entries& values, const Json& foreign) {
    Json all = foreign;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) all[toUtf8(it.key())] = encode(it.value());
    Json doc = Json::object();
    doc["format"] = kFormat;
    doc["values"] = std::move(all);
    const std::string text = doc.dump(1);
    const QByteArray content(text.data(), static_cast<qsizetype>(text.size()));

    const QFileInfo info(_filePath);
    // QSaveFile does not create directories, so the folder has to exist first; mkpath also
    // succeeds when it already does.
    if (!QDir().mkpath(info.absolutePath())) {
        return PreferenceError{QStringLiteral("cannot create %1").arg(info.absolutePath())};
    }
    QSaveFile out(_filePath);
    if (!out.open(QIODevice::WriteOnly)) {
        return PreferenceError{QStringLiteral("cannot write %1: %2").arg(_filePath, out.errorString())};
    }
    if (!_writeContent(out, content)) {
        // Drops the temporary file, so partial content never replaces the file at _filePath.
        out.cancelWriting();
        return PreferenceError{QStringLiteral("cannot write %1: %2").arg(_filePath, out.errorString())};
    }
    // Data accepted by write may still be buffered, so a full disk can show up only here; the save
    // counts as done only once commit succeeds.
    if (!out.commit()) {
        return PreferenceError{QStringLiteral("cannot write %1: %2").arg(_filePath, out.errorString())};
    }
    return {};
}

}  // namespace corvane::platform
