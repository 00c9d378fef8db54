// The state file: a snapshot of the whole state on its first line, then one line per
// change since. A change is appended (a write of its own size) before its answer, so an
// answer 200 survives a kill; the whole file is rewritten, atomically, only once the
// appended changes outgrow the snapshot, so that cost is spread over as many changes.
#pragma once

#include "backend/json_util.h"

#include <QFile>
#include <QList>
#include <QString>
#include <optional>

namespace corvane::backend {

class StateFile {
public:
    struct Contents {
        Json snapshot;
        QList<Json> records;
        int skipped = 0;  // unreadable lines, such as one cut short by a kill
        qint64 snapshotBytes = 0;
        qint64 recordBytes = 0;
    };

    explicit StateFile(QString path) : _path(std::move(path)) {}

    // The file holds the office's local-network key and every page: it and a folder made for it
    // are its owner's alone (0600, 0700). Makes the folder when missing and narrows a file
    // another user could read, saying so in the log; false when that failed.
    bool makePrivate();

    // The file's snapshot and records; nullopt with the reason when its snapshot is unreadable.
    static std::optional<Contents> read(const QString& path, QString* error);
    // Continues a file read at start: its sizes decide the next rewrite.
    void adopt(const Contents& contents);

    // Appends the records (each one line of JSON). False when the disk refused them.
    bool append(const QList<QByteArray>& records);
    // Replaces the file with this snapshot (which may end in records of its own) and no further records.
    bool writeSnapshot(const QByteArray& snapshot);

    bool hasSnapshot() const { return _hasSnapshot; }
    bool hasRecords() const { return _recordBytes > 0; }
    // Whether the records have outgrown the snapshot (or there is none yet).
    bool wantsSnapshot() const;
    qint64 bytesWritten() const { return _bytesWritten; }

    // Records are let grow to at least this much before a rewrite.
    static constexpr qint64 minRecordBytes = 1024 * 1024;

private:
    QString _path;
    QFile _appender;
    bool _hasSnapshot = false;
    qint64 _snapshotBytes = 0;
    qint64 _recordBytes = 0;
    qint64 _bytesWritten = 0;
};

}  // namespace corvane::backend
