/*
 * Keeps this device's choices in the preference store under fixed keys: a plain text list for
 * emergency ids, and JSON objects keyed by account or channel for the rest. A change to one entry
 * reads the whole stored value, alters that entry and writes everything back, so the neighbours
 * survive. Reading is lenient: values of the wrong shape are skipped or replaced by a default
 * instead of failing the whole read.
 */
#include "services/stores/device_choice_stores.h"

#include "services/stores/stored_json.h"

#include <algorithm>

namespace corvane::services {

using models::Json;
using models::toQString;
using models::toUtf8;

QSet<QString> KnownEmergencyIdsStore::read() const {
    QSet<QString> ids;
    const auto list = _prefs.readTextList(QString::fromLatin1(kKey));
    // Two cases end here alike: the read failed, or it worked and nothing is stored yet. Callers
    // get an empty set for both.
    if (!list || !list.value()) return ids;
    for (const QString& id : *list.value())
        if (!id.isEmpty()) ids.insert(id);
    return ids;
}

// True only when the id was new and has been stored. False covers an empty id, an unreadable list,
// an id already present and a failed write, so it does not by itself mean that the id is known.
bool KnownEmergencyIdsStore::add(const QString& id) {
    if (id.isEmpty()) return false;
    const auto stored = _prefs.readTextList(QString::fromLatin1(kKey));
    // Going on would replace the unreadable list with one that holds just this id.
    if (!stored) return false;
    QStringList list = stored.value().value_or(QStringList());
    if (list.contains(id)) return false;
    list.append(id);
    return _prefs.writeTextList(QString::fromLatin1(kKey), list).ok();
}

void KnownEmergencyIdsStore::clear() { (void)_prefs.remove(QString::fromLatin1(kKey)); }

// Missing, empty, malformed or non-object text becomes an empty object, so callers can index the
// result without checking its type.
Json QuickReplyCacheStore::_decode(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return Json::object();
    auto json = models::parseJson(*text);
    return json && json->is_object() ? std::move(*json) : Json::object();
}

// Replaces the account's entry as a whole and leaves the other accounts' entries in the map alone.
void QuickReplyCacheStore::write(const QString& accountId, const models::QuickReplySet& set) {
    const auto stored = _prefs.readText(QString::fromLatin1(kKey));
    if (!stored) return;  // never overwrite what could not be read
    Json map = _decode(stored.value());
    Json entry = Json::object();
    Json replies = Json::array();
    for (const QString& r : set.replies()) replies.push_back(toUtf8(r));
    Json going = Json::object();
    for (auto it = set.goingOverrides().cbegin(); it != set.goingOverrides().cend(); ++it)
        going[toUtf8(it.key())] = it.value();
    // A QSet has no fixed iteration order; sorting makes equal sets produce the same stored text.
    QStringList readLabels(set.read().cbegin(), set.read().cend());
    std::sort(readLabels.begin(), readLabels.end());
    Json read = Json::array();
    for (const QString& r : readLabels) read.push_back(toUtf8(r));
    entry["replies"] = std::move(replies);
    entry["going"] = std::move(going);
    entry["read"] = std::move(read);
    entry["customized"] = set.customized();
    // Left out when there is none, which read() turns back into an empty optional.
    if (set.layoutId()) entry["layoutId"] = toUtf8(*set.layoutId());
    map[toUtf8(accountId)] = std::move(entry);
    (void)writeStoredJson(_prefs, QString::fromLatin1(kKey), map);
}

// Answers none when the preferences cannot be read or the account has no object entry. Inside an
// entry, bad fields are dropped one by one and the remainder is still used.
std::optional<models::QuickReplySet> QuickReplyCacheStore::read(const QString& accountId) const {
    const auto stored = _prefs.readText(QString::fromLatin1(kKey));
    if (!stored) return std::nullopt;
    const Json map = _decode(stored.value());
    const Json* entry = models::exact(map, toUtf8(accountId));
    if (!entry || !entry->is_object()) return std::nullopt;
    // A missing key or a non-array gives an empty list, and elements that are not strings are
    // skipped: ["Yes", 3] reads as just "Yes".
    const auto texts = [&](const char* key) {
        QStringList out;
        if (const Json* list = models::exact(*entry, key); list && list->is_array())
            for (const Json& v : *list)
                if (v.is_string()) out.append(toQString(v.get<std::string>()));
        return out;
    };
    const QStringList replies = texts("replies");
    QMap<QString, bool> going;
    if (const Json* g = models::exact(*entry, "going"); g && g->is_object())
        for (const auto& [label, value] : g->items())
            if (value.is_boolean()) going.insert(toQString(label), value.get<bool>());
    const QStringList readList = texts("read");
    const QSet<QString> readLabels(readList.cbegin(), readList.cend());
    // An entry without a boolean flag is judged by its replies: two stored replies count as
    // customized, an empty list does not.
    const Json* customizedValue = models::exact(*entry, "customized");
    const bool customized =
        customizedValue && customizedValue->is_boolean() ? customizedValue->get<bool>() : !replies.isEmpty();
    std::optional<QString> layoutId;
    // A layout id is taken over only for a customized set; otherwise it is ignored even if stored.
    if (const Json* id = models::exact(*entry, "layoutId"); id && id->is_string() && customized)
        layoutId = toQString(id->get<std::string>());
    return models::QuickReplySet(replies, going, readLabels, customized, layoutId);
}

// Returns preset names as stored, including ones that match no known preset, so setPreset can
// write them back unchanged.
QMap<QString, QString> LayoutPresetStore::_raw() const {
    QMap<QString, QString> raw;
    const auto json = readStoredJson(_prefs, QString::fromLatin1(kPresetsKey));
    if (!json || !json->is_object()) return raw;
    for (const auto& [channel, name] : json->items())
        if (!channel.empty() && name.is_string()) raw.insert(toQString(channel), toQString(name.get<std::string>()));
    return raw;
}

// A name that matches no preset shows as classic here, but the stored text is not touched.
QMap<QString, models::LayoutPreset> LayoutPresetStore::all() const {
    QMap<QString, models::LayoutPreset> presets;
    const auto raw = _raw();
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
        presets.insert(it.key(), models::layoutPresetByName(it.value()).value_or(models::LayoutPreset::classic));
    return presets;
}

models::LayoutPreset LayoutPresetStore::presetFor(const QString& channelId) const {
    return all().value(channelId, models::LayoutPreset::classic);
}

// Starts from the raw names, not from all(), because all() would turn another channel's unknown
// name into classic for good. An empty channel id writes nothing.
platform::PrefStatus LayoutPresetStore::setPreset(const QString& channelId, models::LayoutPreset preset) {
    if (channelId.isEmpty()) return {};
    const auto raw = _raw();
    Json json = Json::object();
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) json[toUtf8(it.key())] = toUtf8(it.value());
    json[toUtf8(channelId)] = toUtf8(models::layoutPresetName(preset));
    return writeStoredJson(_prefs, QString::fromLatin1(kPresetsKey), json);
}

Json LayoutPresetStore::_rawArrangements() const {
    const auto json = readStoredJson(_prefs, QString::fromLatin1(kArrangementsKey));
    return json && json->is_object() ? *json : Json::object();
}

std::optional<models::ButtonArrangement> LayoutPresetStore::arrangementFor(const QString& channelId) const {
    const Json raw = _rawArrangements();
    const Json* entry = models::exact(raw, toUtf8(channelId));
    return entry ? models::ButtonArrangement::fromJson(*entry) : std::nullopt;
}

// Passing no arrangement removes the channel's entry, and removing one that is not there does no
// harm. Other channels' entries are carried along as raw JSON without being parsed.
platform::PrefStatus LayoutPresetStore::setArrangement(const QString& channelId,
                                                       const std::optional<models::ButtonArrangement>& arrangement) {
    if (channelId.isEmpty()) return {};
    Json raw = _rawArrangements();
    if (arrangement)
        raw[toUtf8(channelId)] = arrangement->toJson();
    else
        raw.erase(toUtf8(channelId));
    return writeStoredJson(_prefs, QString::fromLatin1(kArrangementsKey), raw);
}

// Stops at the first failure: if the presets cannot be removed, the arrangements are kept too and
// that status is returned.
platform::PrefStatus LayoutPresetStore::clear() {
    if (auto status = _prefs.remove(QString::fromLatin1(kPresetsKey)); !status) return status;
    return _prefs.remove(QString::fromLatin1(kArrangementsKey));
}

}  // namespace corvane::services
