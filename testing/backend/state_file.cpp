#include "backend/state_file.h"

#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcBackendStateFile, "corvane.backend.state")

namespace corvane::backend {

std::optional<StateFile::Contents> StateFile::read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + path;
        return std::nullopt;
    }
    const QByteArray all = file.readAll();
    Contents out;
    const qsizetype firstEnd = all.indexOf('\n');
    const QByteArray first = firstEnd < 0 ? all : all.left(firstEnd);
    auto snapshot = parseJson(first, maxStateDepth);
    // A file of one JSON document over several lines, as a hand-made one may be.
    if (!snapshot && firstEnd >= 0) {
        snapshot = parseJson(all, maxStateDepth);
        if (snapshot) {
            out.snapshot = std::move(*snapshot);
            out.snapshotBytes = all.size();
            return out;
        }
    }
    if (!snapshot || !snapshot->is_object()) {
        if (error) *error = QStringLiteral("state file unreadable: ") + path;
        return std::nullopt;
    }
    out.snapshot = std::move(*snapshot);
    out.snapshotBytes = first.size();
    if (firstEnd < 0) return out;
    out.recordBytes = all.size() - first.size();
    for (const QByteArray& line : all.mid(firstEnd + 1).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        if (auto record = parseJson(line, maxStateDepth); record && record->is_object())
            out.records << std::move(*record);
        else
            ++out.skipped;
    }
    return out;
}

void StateFile::adopt(const Contents& contents) {
    _hasSnapshot = true;
    _snapshotBytes = contents.snapshotBytes;
    _recordBytes = contents.recordBytes;
}

bool StateFile::wantsSnapshot() const {
    return !_hasSnapshot || _recordBytes > std::max(minRecordBytes, _snapshotBytes);
}

bool StateFile::append(const QList<QByteArray>& records) {
    if (!_appender.isOpen()) {
        _appender.setFileName(_path);
        if (!_appender.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qCWarning(lcBackendStateFile) << "could not open the state file" << _path << _appender.errorString();
            return false;
        }
    }
    // Each record starts its own line: one cut short by a kill spoils no other.
    QByteArray lines;
    for (const QByteArray& r : records) lines += '\n' + r;
    const bool ok = _appender.write(lines) == lines.size() && _appender.flush();
    if (!ok) qCWarning(lcBackendStateFile) << "could not append to the state file" << _path << _appender.errorString();
    _recordBytes += lines.size();
    _bytesWritten += lines.size();
    return ok;
}

bool StateFile::writeSnapshot(const QByteArray& snapshot) {
    // The appender holds the file being replaced; the next append opens the new one.
    _appender.close();
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(snapshot) < 0 || !file.commit()) {
        qCWarning(lcBackendStateFile) << "could not write the state file" << _path << file.errorString();
        return false;
    }
    _hasSnapshot = true;
    _snapshotBytes = snapshot.size();
    _recordBytes = 0;
    _bytesWritten += snapshot.size();
    return true;
}

}  // namespace corvane::backend
