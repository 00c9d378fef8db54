/*
 * Turns the preference store's nested results into plain optionals, so callers see one kind of
 * absence.
 */
#include "services/stores/stored_json.h"

namespace corvane::services {

std::optional<QString> readStoredText(const platform::PreferenceStore& prefs, const QString& key) {
    const auto text = prefs.readText(key);
    // The order matters: the value may be asked for only after the read succeeded, and its text
    // only when there is one.
    if (!text || !text.value() || text.value()->isEmpty()) return std::nullopt;
    return *text.value();
}

std::optional<models::Json> readStoredJson(const platform::PreferenceStore& prefs, const QString& key) {
    const auto text = readStoredText(prefs, key);
    if (!text) return std::nullopt;
    return models::parseJson(*text);
}

platform::PrefStatus writeStoredJson(platform::PreferenceStore& prefs, const QString& key, const models::Json& json) {
    return prefs.writeText(key, models::toQString(json.dump()));
}

}  // namespace corvane::services
