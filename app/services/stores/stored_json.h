#pragma once

// Reading and writing JSON text kept under one preference key. Undecodable or
// missing text reads as nothing; a failing store reads as nothing too.

#include "models/core/json_read.h"
#include "platform/preferences/preference_store.h"

#include <optional>

namespace corvane::services {

// The decoded text under the key, when there is any and it decodes.
std::optional<models::Json> readStoredJson(const platform::PreferenceStore& prefs, const QString& key);
// The raw text under the key; absent when missing, empty or unreadable.
std::optional<QString> readStoredText(const platform::PreferenceStore& prefs, const QString& key);
platform::PrefStatus writeStoredJson(platform::PreferenceStore& prefs, const QString& key, const models::Json& json);

}  // namespace corvane::services
