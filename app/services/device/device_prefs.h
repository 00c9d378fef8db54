#pragma once

// The reading rules the device store's sections share. Guarded reads answer a fixed
// value when the store fails or a key holds a value of another kind; the others hand
// the failure to the caller.

#include "platform/preferences/preference_store.h"

#include <QSet>
#include <QString>

#include <initializer_list>

namespace corvane::services::device_prefs {

QString key(const char* name);

bool guardedFlag(platform::PreferenceStore& prefs, const char* name, bool absent, bool unreadable);
double guardedReal(platform::PreferenceStore& prefs, const char* name, double absent);
platform::PrefResult<bool> flagOr(platform::PreferenceStore& prefs, const char* name, bool absent);
platform::PrefResult<QSet<QString>> textSet(platform::PreferenceStore& prefs, const char* name);
// Adds a non-empty entry once; reads and writes without a wait between.
platform::PrefStatus addToList(platform::PreferenceStore& prefs, const char* name, const QString& entry);
// Removes every key it can and reports the first failure.
platform::PrefStatus removeAll(platform::PreferenceStore& prefs, std::initializer_list<const char*> names);

}  // namespace corvane::services::device_prefs
