#pragma once

// Where the alert sounds are found. Assets are named "sounds/<name>.mp3" and live
// under one of several folders: beside the program (a build tree, scripts/run), in an
// installed copy's data folder found relative to its program, then in the desktop's
// data folders (XDG_DATA_HOME, XDG_DATA_DIRS).

#include <QString>
#include <QStringList>

namespace corvane::platform {

// The folders that may hold "sounds/…", best first, for a program in `programDir`.
QStringList soundFolders(const QString& programDir);

// True for "sounds/" + letters and digits + ".mp3": the only names a player opens, so no
// other text can reach a file outside the sound folders.
bool isSoundAssetName(const QString& asset);

// The file of `asset` in the first folder that has it; empty when the name is not a sound
// asset or no folder has it.
QString locateSoundAsset(const QStringList& folders, const QString& asset);

}  // namespace corvane::platform
