#pragma once

// A preference store held only in memory, for tests and for running without a
// writable disk. It can be told to fail reads or writes, for all keys or one.

#include "platform/preferences/preference_store.h"

#include <QMap>
#include <QSet>

namespace corvane::platform {

class MemoryPreferenceStore final : public PreferenceStore {
    Q_OBJECT

public:
    explicit MemoryPreferenceStore(QObject* parent = nullptr);

    PrefResult<std::optional<PreferenceValue>> read(const QString& key) const override;
    PrefStatus write(const QString& key, const PreferenceValue& value) override;
    PrefStatus remove(const QString& key) override;
    PrefResult<QStringList> keys() const override;

    void setFailReads(bool fail) { _failReads = fail; }
    void setFailWrites(bool fail) { _failWrites = fail; }
    void setFailReadsOf(const QString& key, bool fail);
    void setFailWritesOf(const QString& key, bool fail);

    // Every successful write and removal, in order, as "set <key>" / "remove <key>".
    const QStringList& writeLog() const { return _writeLog; }
    void clearWriteLog() { _writeLog.clear(); }

private:
    bool _readFails(const QString& key) const { return _failReads || _failingReads.contains(key); }
    bool _writeFails(const QString& key) const { return _failWrites || _failingWrites.contains(key); }

    QMap<QString, PreferenceValue> _values;
    bool _failReads = false;
    bool _failWrites = false;
    QSet<QString> _failingReads;
    QSet<QString> _failingWrites;
    QStringList _writeLog;
};

}  // namespace corvane::platform
