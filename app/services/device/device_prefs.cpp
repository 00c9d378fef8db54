/*
 * Small helpers that turn a preference read into a plain value, a result or a set, and that change
 * lists and remove groups of entries. Callers pass the bare entry name and each helper builds the
 * store's key from it.
 */
#include "services/device/device_prefs.h"

#include <optional>

namespace corvane::services::device_prefs {

QString key(const char* name) { return QString::fromLatin1(name); }

// Missing and unreadable are separate answers, so an option can be on by default and still off
// when the store fails.
bool guardedFlag(platform::PreferenceStore& prefs, const char* name, bool absent, bool unreadable) {
    auto read = prefs.readFlag(key(name));
    if (!read) return unreadable;
    return read.value().value_or(absent);
}

double guardedReal(platform::PreferenceStore& prefs, const char* name, double absent) {
    auto read = prefs.readReal(key(name));
    if (!read) return absent;
    return read.value().value_or(absent);
}

// Only a missing value takes the default; a failure stays visible to the caller, unlike in
// guardedFlag().
platform::PrefResult<bool> flagOr(platform::PreferenceStore& prefs, const char* name, bool absent) {
    auto read = prefs.readFlag(key(name));
    if (!read) return read.error();
    return read.value().value_or(absent);
}

platform::PrefResult<QSet<QString>> textSet(platform::PreferenceStore& prefs, const char* name) {
    auto read = prefs.readTextList(key(name));
    if (!read) return read.error();
    const QStringList list = read.value().value_or(QStringList());
    // The stored order and repeated entries are lost here; code that writes the set back has to
    // choose an order.
    return QSet<QString>(list.begin(), list.end());
}

// Reads and writes without a wait between, so two adders cannot interleave.
platform::PrefStatus addToList(platform::PreferenceStore& prefs, const char* name, const QString& entry) {
    if (entry.isEmpty()) return {};
    auto read = prefs.readTextList(key(name));
    // Returning here keeps the stored list: appending to an empty one would drop the earlier
    // entries.
    if (!read) return read.error();
    QStringList list = read.value().value_or(QStringList());
    if (list.contains(entry)) return {};
    list.append(entry);
    return prefs.writeTextList(key(name), list);
}

platform::PrefStatus removeAll(platform::PreferenceStore& prefs, std::initializer_list<const char*> names) {
    std::optional<platform::PreferenceError> first;
    for (const char* name : names) {
        platform::PrefStatus removed = prefs.remove(key(name));
        // Keeps the first error but goes on: if the second and third of three removals fail, the
        // second's error is returned and the first entry is gone.
        if (!removed && !first) first = removed.error();
    }
    if (first) return *first;
    return {};
}

}  // namespace corvane::services::device_prefs
