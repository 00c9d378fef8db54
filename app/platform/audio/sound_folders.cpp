/*
 * Builds an ordered list of folders and looks up a sound asset in it. The list's order decides
 * which copy wins when several folders hold the same file.
 */
#include "platform/audio/sound_folders.h"

#include "app_install_dirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane::platform {

QStringList soundFolders(const QString& programDir) {
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        // Cleaned first, so that "/a/b/../c" and "/a/c" count as one folder and the earlier place
        // is kept.
        const QString clean = QDir::cleanPath(folder);
        if (!clean.isEmpty() && !folders.contains(clean)) folders.append(clean);
    };
    // An empty path would make QDir mean the current working directory.
    if (!programDir.isEmpty()) {
        add(programDir);
        add(QDir(programDir).filePath(QString::fromUtf8(install::kDataFromProgram)));
    }
    const QString dataName = QString::fromUtf8(install::kDataName);
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, dataName, QStandardPaths::LocateDirectory))
        add(folder);
    return folders;
}

bool isSoundAssetName(const QString& asset) {
    static const QString prefix = QStringLiteral("sounds/");
    static const QString suffix = QStringLiteral(".mp3");
    if (!asset.startsWith(prefix) || !asset.endsWith(suffix)) return false;
    // For "sounds/bell1.mp3" this is 16 - 7 - 4 = 5 characters, "bell1"; "sounds/.mp3" leaves
    // none.
    const QStringView name = QStringView(asset).mid(prefix.size(), asset.size() - prefix.size() - suffix.size());
    if (name.isEmpty()) return false;
    // ASCII only, unlike QChar::isLetterOrNumber; with no dot or slash, "../" cannot pass.
    for (const QChar c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

QString locateSoundAsset(const QStringList& folders, const QString& asset) {
    if (!isSoundAssetName(asset)) return {};
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(asset);
        // A directory of that name is passed over.
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

}  // namespace corvane::platform
