// What the backend keeps on disk is its owner's alone: the --state file (the office's
// local-network key, every page) and a folder made for it are created readable by the owner
// only, and a file another user could read is narrowed at start, with a log line.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "services/activity/category_lines.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace corvane::backend::testing {
namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;
// The bits of the group and of other users.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

class BackendStateFileModeTest : public BackendClientTest {
public:
    // A change the backend writes to its state file.
    void page(const char* id) {
        const QString token = backend->issueAccessToken(TestOffice::ownerA, QString::fromLatin1(TestOffice::accountA),
                                                        std::nullopt, QStringLiteral("front-pc"));
        ASSERT_EQ(sendCommand(QString::fromLatin1(TestOffice::accountA), QStringLiteral("front-pc"), token,
                              {{"MessageName", "BroadcastSignal"},
                               {"SignalId", id},
                               {"Message", "Room 1"},
                               {"ChannelIds", Json::array({TestOffice::masterA})}})
                      .status,
                  200);
        backend->flushState();
    }
    QTemporaryDir dir;
};

TEST_F(BackendStateFileModeTest, TheStateFileAndAFolderMadeForItAreTheOwnersAlone) {
    BackendSettings settings;
    const QString folder = dir.filePath(QStringLiteral("made/for/state"));
    settings.statePath = folder + QStringLiteral("/state.json");
    ASSERT_TRUE(startOffice(settings));
    EXPECT_EQ(QFile::permissions(folder) & (kOwnerOnlyFolder | kOthers), kOwnerOnlyFolder);
    page("first");
    ASSERT_TRUE(QFileInfo::exists(settings.statePath));
    EXPECT_EQ(QFile::permissions(settings.statePath) & (kOwnerOnlyFile | kOthers), kOwnerOnlyFile);
    // Appended to, and rewritten whole: still the owner's alone.
    page("second");
    backend.reset();
    EXPECT_EQ(QFile::permissions(settings.statePath) & (kOwnerOnlyFile | kOthers), kOwnerOnlyFile);
    // A folder that was there is left as it was.
    EXPECT_NE(QFile::permissions(dir.path()) & QFileDevice::ExeOwner, QFileDevice::Permissions{});
}

TEST_F(BackendStateFileModeTest, AnExistingFileOthersCanReadIsNarrowedAtStartWithALogLine) {
    BackendSettings settings;
    settings.statePath = dir.filePath(QStringLiteral("state.json"));
    ASSERT_TRUE(startOffice(settings));
    page("kept");
    backend.reset();
    ASSERT_TRUE(QFile::setPermissions(settings.statePath,
                                      kOwnerOnlyFile | QFileDevice::ReadGroup | QFileDevice::ReadOther));  // 0644
    corvane::testing::CategoryLines log("corvane.backend.state");
    ASSERT_TRUE(startOffice(settings));
    EXPECT_EQ(QFile::permissions(settings.statePath) & (kOwnerOnlyFile | kOthers), kOwnerOnlyFile);
    EXPECT_EQ(log.lines().filter(QStringLiteral("readable by its owner only")).size(), 1);
    EXPECT_TRUE(backend->state().account(QString::fromLatin1(TestOffice::accountA))->hasPage(QStringLiteral("kept")))
        << "nothing stored is lost";
    // A private file is left as it is, without a word.
    backend.reset();
    log.clear();
    ASSERT_TRUE(startOffice(settings));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("readable by its owner only")).isEmpty());
}

}  // namespace
}  // namespace corvane::backend::testing
