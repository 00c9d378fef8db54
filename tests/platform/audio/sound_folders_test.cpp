/*
 * Pins down which strings count as sound asset names and which folder answers when several hold
 * the same sound. Names are checked from a table alone, while lookups run over two temporary
 * folders holding empty files, so content plays no part in the result.
 */
#include "platform/audio/sound_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using corvane::platform::isSoundAssetName;
using corvane::platform::locateSoundAsset;

namespace {

// The rejected names each break one rule: a parent step, a nested folder, a leading slash, an
// empty stem, a trailing second extension, a space, another extension, another folder, nothing at
// all.
TEST(SoundFoldersTest, OnlySoundNamesAreAssets) {
    const struct {
        const char* name;
        bool asset;
    } cases[] = {
        {"sounds/sound3.mp3", true},     {"sounds/spa15.mp3", true},      {"sounds/emergencysounds1.mp3", true},
        {"sounds/../secret.mp3", false}, {"sounds/a/b.mp3", false},       {"/sounds/sound1.mp3", false},
        {"sounds/.mp3", false},          {"sounds/sound1.mp3.sh", false}, {"sounds/sound 1.mp3", false},
        {"sounds/sound1.wav", false},    {"other/sound1.mp3", false},     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSoundAssetName(QString::fromUtf8(c.name)), c.asset) << c.name;
}

TEST(SoundFoldersTest, TheFirstFolderThatHasTheSoundWins) {
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    // ASSERT_TRUE returns from the enclosing function, so the lambda must return void; it leaves
    // only the lambda, not the test.
    const auto put = [](const QTemporaryDir& dir, const QString& asset) {
        QDir(dir.path()).mkpath(QStringLiteral("sounds"));
        QFile file(QDir(dir.path()).filePath(asset));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    put(first, QStringLiteral("sounds/both1.mp3"));
    put(second, QStringLiteral("sounds/both1.mp3"));
    put(second, QStringLiteral("sounds/second1.mp3"));
    // Order is the point here: both1 exists in each folder, so only the search order decides which
    // path comes back.
    const QStringList folders{first.path(), second.path()};
    EXPECT_EQ(locateSoundAsset(folders, QStringLiteral("sounds/both1.mp3")),
              QDir(first.path()).filePath(QStringLiteral("sounds/both1.mp3")));
    EXPECT_EQ(locateSoundAsset(folders, QStringLiteral("sounds/second1.mp3")),
              QDir(second.path()).filePath(QStringLiteral("sounds/second1.mp3")));
    EXPECT_EQ(locateSoundAsset(folders, QStringLiteral("sounds/none1.mp3")), QString());
    // A folder itself is not a sound.
    QDir(first.path()).mkpath(QStringLiteral("sounds/dir1.mp3"));
    EXPECT_EQ(locateSoundAsset(folders, QStringLiteral("sounds/dir1.mp3")), QString());
}

}  // namespace
