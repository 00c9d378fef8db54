/*
 * Picks the library path by testing which file exists, the program's own folder first, so a copy
 * there wins over an installed one.
 */
#include "library_location.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::runner {

QString applicationLibraryPath(const QString& programDir) {
    const QString name = QStringLiteral("libcorvane_app.so");
    const QString beside = QDir(programDir).filePath(name);
    if (QFileInfo::exists(beside)) return beside;
    const QString installed =
        QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(CORVANE_LIBRARY_FROM_PROGRAM) + u'/' + name));
    return QFileInfo::exists(installed) ? installed : beside;
}

}  // namespace corvane::runner
