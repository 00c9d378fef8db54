#include "backend/state_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <sys/stat.h>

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

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

bool StateFile::makePrivate() {
    const QFileInfo file(_path);
    const QString folder = file.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Made for the state alone: nobody else lists it. A folder that was there is left as
        // it is (it may be a home or a shared one).
        if (!QDir().mkpath(folder)) {
            qCWarning(lcBackendStateFile) << "could not make the state file's folder" << folder;
            return false;
        }
        ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    }
    if (!file.exists()) return true;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!(QFile::permissions(_path) & others)) return true;
    if (!QFile::setPermissions(_path, ownerOnly)) {
        qCWarning(lcBackendStateFile) << "the state file" << _path
                                      << "can be read by other users and could not be narrowed";
        return false;
    }
    qCWarning(lcBackendStateFile) << "the state file" << _path
                                  << "could be read by other users; it is now readable by its owner only";
    return true;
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
    // Set on the new copy before it takes the file's place, so no moment shows it to others.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(snapshot) < 0 ||
        !file.commit()) {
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
