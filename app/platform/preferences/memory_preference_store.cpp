/*
 * Keeps preferences in a map and answers from it unless a failure switch, global or for one key,
 * applies. Write and remove test their switches before changing anything, so a simulated failure
 * leaves both the map and the log as they were.
 */
#include "platform/preferences/memory_preference_store.h"

namespace corvane::platform {

namespace {
PreferenceError failure(const char* what, const QString& key) {
    return PreferenceError{QStringLiteral("simulated %1 failure for \"%2\"").arg(QLatin1String(what), key)};
}
}  // namespace

MemoryPreferenceStore::MemoryPreferenceStore(QObject* parent) : PreferenceStore(parent) {}

PrefResult<std::optional<PreferenceValue>> MemoryPreferenceStore::read(const QString& key) const {
    if (_readFails(key)) return failure("read", key);
    auto it = _values.constFind(key);
    if (it == _values.constEnd()) return std::optional<PreferenceValue>();
    return std::optional<PreferenceValue>(*it);
}

PrefStatus MemoryPreferenceStore::write(const QString& key, const PreferenceValue& value) {
    if (_writeFails(key)) return failure("write", key);
    _values.insert(key, value);
    _writeLog.append(QStringLiteral("set ") + key);
    return {};
}

// Obeys the write switches, and its simulated error therefore says "write". Removing an absent key
// succeeds and is logged as well.
PrefStatus MemoryPreferenceStore::remove(const QString& key) {
    if (_writeFails(key)) return failure("write", key);
    _values.remove(key);
    _writeLog.append(QStringLiteral("remove ") + key);
    return {};
}

// Only the global read switch applies here; a key set to fail on its own is still listed.
PrefResult<QStringList> MemoryPreferenceStore::keys() const {
    if (_failReads) return failure("read", QStringLiteral("*"));
    return QStringList(_values.keys());
}

// Passing false lifts only this key's own failure; while the global switch is on, the key keeps
// failing.
void MemoryPreferenceStore::setFailReadsOf(const QString& key, bool fail) {
    if (fail)
        _failingReads.insert(key);
    else
        _failingReads.remove(key);
}

void MemoryPreferenceStore::setFailWritesOf(const QString& key, bool fail) {
    if (fail)
        _failingWrites.insert(key);
    else
        _failingWrites.remove(key);
}

}  // namespace corvane::platform
