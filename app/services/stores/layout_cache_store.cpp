/*
 * Keeps the last loaded layouts as JSON text in the preference store, each beside a second key
 * holding the time it was last confirmed. Both stores go through the same write path:
 * recordSuccess turns the layout into text with encode, and recordPayload compares that with the
 * stored text before writing. Reading runs the other way and yields nothing unless the whole
 * payload is usable, while a missing time only leaves confirmedAt empty.
 */
#include "services/stores/layout_cache_store.h"

#include "services/stores/stored_json.h"

namespace corvane::services {

using models::Json;

namespace {

// Gives nothing both when no time is stored and when the stored text does not parse.
std::optional<models::Timestamp> readConfirmed(const platform::PreferenceStore& prefs, const char* key) {
    const auto text = readStoredText(prefs, QString::fromLatin1(key));
    return text ? models::Timestamp::parse(*text) : std::nullopt;
}

// Writes the payload only when it changed, and always the confirmed time.
bool recordPayload(platform::PreferenceStore& prefs, const char* key, const char* confirmedKey, const QString& payload,
                   models::Timestamp confirmedAt) {
    // A store that fails to read ends the call before anything is written, because there is
    // nothing to compare with.
    const auto stored = prefs.readText(QString::fromLatin1(key));
    if (!stored) return false;
    // A missing entry is compared as an empty string, so an empty payload would look unchanged;
    // the second test makes it count as a change.
    const bool changed = stored.value().value_or(QString()) != payload || payload.isEmpty();
    // The payload goes first and a failure stops here, so the confirmed time never moves forward
    // for a layout that was not stored. With an unchanged payload only the time below is written.
    if (changed && !prefs.writeText(QString::fromLatin1(key), payload)) return false;
    if (!prefs.writeText(QString::fromLatin1(confirmedKey), confirmedAt.toIsoUtc())) return false;
    return changed;
}

}  // namespace

// recordPayload compares this text as a whole, so any change to the form makes the next
// recordSuccess report a change. The member names must match those looked up in read().
QString LayoutCacheStore::encode(const models::Layout& layout, const QString& sendChannelId) {
    Json json = Json::object();
    json["sendChannelId"] = models::toUtf8(sendChannelId);
    json["layout"] = layout.toCacheJson();
    return models::toQString(json.dump());
}

std::optional<QString> LayoutCacheStore::payloadJson() const {
    return readStoredText(_prefs, QString::fromLatin1(kKey));
}

std::optional<models::Timestamp> LayoutCacheStore::confirmedAt() const { return readConfirmed(_prefs, kConfirmedKey); }

bool LayoutCacheStore::recordSuccess(models::Timestamp confirmedAt, const models::Layout& layout,
                                     const QString& sendChannelId) {
    // read() turns down a payload with no send channel, so storing one would only replace a usable
    // layout with an unusable one.
    if (sendChannelId.isEmpty()) return false;
    return recordPayload(_prefs, kKey, kConfirmedKey, encode(layout, sendChannelId), confirmedAt);
}

std::optional<CachedLayout> LayoutCacheStore::read() const {
    const auto payload = payloadJson();
    if (!payload) return std::nullopt;
    const auto json = models::parseJson(*payload);
    if (!json || !json->is_object()) return std::nullopt;
    const QString channel = models::textOf(models::exact(*json, "sendChannelId"));
    const Json* layout = models::exact(*json, "layout");
    // The layout is useless here without its channel, so either one missing drops the whole cache
    // entry.
    if (channel.isEmpty() || !layout || !layout->is_object()) return std::nullopt;
    return CachedLayout{channel, models::Layout::fromJson(*layout), confirmedAt()};
}

void LayoutCacheStore::clear() {
    (void)_prefs.remove(QString::fromLatin1(kKey));
    (void)_prefs.remove(QString::fromLatin1(kConfirmedKey));
}

// An empty Clock tests false and is replaced by the system time; passing one lets the caller
// decide what time recordSuccess stamps.
EmergencyLayoutCacheStore::EmergencyLayoutCacheStore(platform::PreferenceStore& prefs, Clock now)
    : _prefs(prefs), _now(now ? std::move(now) : Clock([] { return models::Timestamp::now(); })) {}

QString EmergencyLayoutCacheStore::encode(const models::Layout& layout) {
    Json json = Json::object();
    json["layout"] = layout.toCacheJson();
    return models::toQString(json.dump());
}

std::optional<QString> EmergencyLayoutCacheStore::payloadJson() const {
    return readStoredText(_prefs, QString::fromLatin1(kKey));
}

std::optional<models::Timestamp> EmergencyLayoutCacheStore::confirmedAt() const {
    return readConfirmed(_prefs, kConfirmedKey);
}

bool EmergencyLayoutCacheStore::recordSuccess(const models::Layout& layout) {
    // A layout without item sets leaves the earlier cached one in place, and its confirmed time is
    // not renewed.
    if (layout.itemSets().isEmpty()) return false;
    return recordPayload(_prefs, kKey, kConfirmedKey, encode(layout), _now());
}

std::optional<CachedEmergencyLayout> EmergencyLayoutCacheStore::read() const {
    const auto json = readStoredJson(_prefs, QString::fromLatin1(kKey));
    if (!json || !json->is_object()) return std::nullopt;
    const Json* layoutJson = models::exact(*json, "layout");
    if (!layoutJson || !layoutJson->is_object()) return std::nullopt;
    models::Layout layout = models::Layout::fromJson(*layoutJson);
    // Checked again after decoding, since stored text can be a valid object and still yield no
    // item sets.
    if (layout.itemSets().isEmpty()) return std::nullopt;
    return CachedEmergencyLayout{std::move(layout), confirmedAt()};
}

void EmergencyLayoutCacheStore::clear() {
    (void)_prefs.remove(QString::fromLatin1(kKey));
    (void)_prefs.remove(QString::fromLatin1(kConfirmedKey));
}

}  // namespace corvane::services
