#pragma once

// The preference store persisted as one JSON file under the user's XDG config
// directory. Every write replaces the file atomically (temporary file, sync,
// rename), so a crash mid-write leaves the previous file whole.

#include "platform/preferences/preference_store.h"

#include <nlohmann/json.hpp>

#include <QMap>

class QIODevice;

namespace corvane::platform {

class FilePreferenceStore : public PreferenceStore {
    Q_OBJECT

public:
    // "$XDG_CONFIG_HOME/corvane/preferences.json".
    static QString defaultFilePath();

    // Loads the file at once. A file that cannot be read leaves the store failing
    // every read and write, so nothing on disk is overwritten unseen; a file that
    // reads but does not parse is kept aside as "<file>.unreadable-<time>" and the
    // store starts empty.
    explicit FilePreferenceStore(QString filePath, QObject* parent = nullptr);
    ~FilePreferenceStore() override;

    const QString& filePath() const { return _filePath; }
    // The failure that keeps the store from working, if any.
    std::optional<PreferenceError> loadError() const { return _loadError; }

    PrefResult<std::optional<PreferenceValue>> read(const QString& key) const override;
    PrefStatus write(const QString& key, const PreferenceValue& value) override;
    PrefStatus remove(const QString& key) override;
    PrefResult<QStringList> keys() const override;

protected:
    // Writes the whole new content to the temporary file; false on failure.
    // Overridden by tests to simulate a crash part-way through.
    virtual bool _writeContent(QIODevice& out, const QByteArray& content);

private:
    using Entries = QMap<QString, PreferenceValue>;

    void _load();
    PrefStatus _persist(const Entries& values, const nlohmann::ordered_json& foreign);

    QString _filePath;
    Entries _values;
    // Entries of a kind this build does not know, kept as read and written back.
    nlohmann::ordered_json _foreign = nlohmann::ordered_json::object();
    std::optional<PreferenceError> _loadError;
};

}  // namespace corvane::platform
