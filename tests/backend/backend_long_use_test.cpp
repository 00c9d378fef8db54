// The local backend over a long run: activity uploads and heartbeats keep what they
// must within bounds, and a page's write to the state file stays the size of the page
// whatever else the account stores.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

namespace corvane::backend::testing {
namespace {

constexpr qint64 kLongMiB = 1024 * 1024;

// An event as the application records it: ids, the three button labels, times.
Json appEvent(qint64 t, int i) {
    return Json{{"id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                {"t", t},
                {"off", 60},
                {"ch", TestOffice::masterA},
                {"who", "Dr. Lee"},
                {"what", "Exam"},
                {"where", toStd(QStringLiteral("Op %1").arg(i % 6))},
                {"typed", false},
                {"ack", t + 30000}};
}

class BackendLongUseTest : public BackendClientTest {
protected:
    void start(BackendSettings settings = {}) {
        ASSERT_TRUE(startOffice(std::move(settings)));
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    }
    HttpResult upload(const Json& events, const char* device = "d1") {
        return http->postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", device}, {"events", events}},
                              token, QString::fromLatin1(TestOffice::accountA));
    }
    // Uploads as the application does every 300 s: 100 batches of `perBatch` events of the last days.
    void uploadLikeTheApp(int batches, int perBatch) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int b = 0; b < batches; ++b) {
            Json events = Json::array();
            for (int i = 0; i < perBatch; ++i) events.push_back(appEvent(now - qint64(b) * 300000 - i * 1000, i));
            const auto r = upload(events);
            ASSERT_EQ(r.status, 200) << b;
            ASSERT_EQ((*r.json())["accepted"], perBatch) << b;
        }
    }
    qint64 pagesInStatistics() {
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        const auto r = http->get(QStringLiteral("/v1/account/activity?days=30&today=%1&off=0").arg(today), token,
                                 QString::fromLatin1(TestOffice::accountA));
        return r.status == 200 ? (*r.json())["tiles"]["pages"].get<qint64>() : -1;
    }

    QString token;
};

// 24 uploads of 500 events of 20 KB once took 250 MB; an event over the size bound is
// answered but not kept, while the application's own events are kept whole.
TEST_F(BackendLongUseTest, ActivityEventsOverTheSizeBoundAreNotKept) {
    start();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int b = 0; b < 2; ++b) {
        Json events = Json::array();
        for (int i = 0; i < 100; ++i) {
            Json e = appEvent(now - i, i);
            e["who"] = std::string(20 * 1024, 'w');
            events.push_back(e);
        }
        const auto r = upload(events);
        ASSERT_EQ(r.status, 200) << b;
        EXPECT_EQ((*r.json())["accepted"], 0) << b;
    }
    EXPECT_EQ(pagesInStatistics(), 0);
    uploadLikeTheApp(1, 200);
    EXPECT_EQ(pagesInStatistics(), 200);
}

// 150 heartbeats of 1 MB once took 150 MB; the application's are a few hundred bytes.
TEST_F(BackendLongUseTest, HeartbeatsOverTheSizeBoundAreRefused) {
    start();
    const std::string padding(kLongMiB, 'n');
    for (int i = 0; i < 3; ++i) {
        const Json beat{{"deviceHash", toStd(QStringLiteral("hash-%1").arg(i))},
                        {"name", padding},
                        {"platform", "linux"},
                        {"appVersion", "1.0.0"}};
        EXPECT_EQ(http->postJson(QStringLiteral("/v1/device/heartbeat"), beat, token,
                                 QString::fromLatin1(TestOffice::accountA))
                      .status,
                  413)
            << i;
    }
    const Json appBeat{{"deviceHash", std::string(64, 'a')},
                       {"name", std::string(80, 'N')},
                       {"platform", "linux"},
                       {"appVersion", "1.0.0"}};
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/device/heartbeat"), appBeat, token,
                             QString::fromLatin1(TestOffice::accountA))
                  .status,
              200);
}

// After 100 uploads the state file is large; a page is appended to it in place, a write of
// its own size, instead of the whole file being written again. A restart reads all back.
TEST_F(BackendLongUseTest, APagePostAppendsToTheStateFileWhateverTheAccountStores) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BackendSettings settings;
    settings.statePath = dir.filePath(QStringLiteral("state.json"));
    start(settings);
    uploadLikeTheApp(100, 50);
    backend->flushState();
    QFile before(settings.statePath);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const qint64 stored = before.size();
    EXPECT_GT(stored, 500 * 1024) << "the activity is in the file";
    before.seek(stored);
    const int writes = backend->stateWrites();

    const auto paged = http->postJson(QStringLiteral("/command"),
                                      command({{"MessageName", "BroadcastSignal"},
                                               {"SignalId", "after-uploads"},
                                               {"Message", "Room 1"},
                                               {"ComposedMessage", Json::array()},
                                               {"ChannelIds", Json::array({TestOffice::masterA})}},
                                              TestOffice::accountA, QStringLiteral("dev-1")),
                                      token);
    ASSERT_EQ(paged.status, 200);
    EXPECT_EQ(backend->stateWrites() - writes, 1);
    // Read through the file opened before the page: a rewrite would have replaced it.
    const QByteArray added = before.readAll();
    EXPECT_TRUE(added.contains("after-uploads")) << "appended in place";
    EXPECT_LT(added.size(), 16 * 1024);

    backend.reset();
    start(settings);
    EXPECT_EQ(pagesInStatistics(), 5000);
    const auto list = http->postJson(
        QStringLiteral("/query"),
        Json{{"MessageName", "QuerySignalList"}, {"AccountId", TestOffice::accountA}, {"NumberOfLastSignals", 1}},
        token);
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ((*list.json())["items"][0]["signalId"], "after-uploads");
}

// A setup command writes only what it changed: a channel rename beside 3 MiB of boards
// appends a line the size of the channel. A restart reads the changes back, and a state
// file of an older backend, whose setup changes held the whole setup, is still read.
TEST_F(BackendLongUseTest, ASetupCommandAppendsOnlyItsChangeAndOlderFilesAreStillRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BackendSettings settings;
    settings.statePath = dir.filePath(QStringLiteral("state.json"));
    start(settings);
    const auto send = [this](const Json& own) {
        return http->postJson(QStringLiteral("/command"), command(own, TestOffice::accountA, QStringLiteral("dev-1")),
                              token);
    };
    for (int i = 0; i < 3; ++i) {
        const Json sets =
            Json::array({Json{{"Name", "Who"}, {"Items", Json::array({Json{{"Value", std::string(kLongMiB, 'b')}}})}}});
        ASSERT_EQ(send({{"MessageName", "CreateLayout"},
                        {"LayoutId", toStd(QStringLiteral("board-%1").arg(i))},
                        {"Name", "Board"},
                        {"ItemSets", sets}})
                      .status,
                  200);
    }
    ASSERT_EQ(send({{"MessageName", "SelectDeviceChannels"},
                    {"Channels", Json::array({TestOffice::masterA, TestOffice::userChannelA})}})
                  .status,
              200);
    backend->flushState();
    const qint64 written = backend->stateBytesWritten();
    ASSERT_EQ(
        send({{"MessageName", "RenameChannel"}, {"ChannelId", TestOffice::masterA}, {"NewChannelName", "Desk"}}).status,
        200);
    EXPECT_LT(backend->stateBytesWritten() - written, 1024) << "the rename, not the boards";
    ASSERT_EQ(send({{"MessageName", "DeleteChannel"}, {"ChannelId", TestOffice::userChannelA}}).status, 200);
    EXPECT_LT(backend->stateBytesWritten() - written, 2048);

    const auto check = [this](const char* when) {
        SCOPED_TRACE(when);
        Account* a = backend->state().account(QString::fromLatin1(TestOffice::accountA));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->channel(QString::fromLatin1(TestOffice::masterA)), nullptr);
        EXPECT_EQ(a->channel(QString::fromLatin1(TestOffice::masterA))->name, QStringLiteral("Desk"));
        EXPECT_EQ(a->channel(QString::fromLatin1(TestOffice::userChannelA)), nullptr);
        ASSERT_NE(a->device(QStringLiteral("dev-1")), nullptr);
        EXPECT_EQ(a->device(QStringLiteral("dev-1"))->selected, QStringList{QString::fromLatin1(TestOffice::masterA)});
        ASSERT_NE(a->layout(QStringLiteral("board-2")), nullptr);
        EXPECT_EQ(a->layout(QStringLiteral("board-2"))->bytes, a->layout(QStringLiteral("board-0"))->bytes);
    };
    // Read back as a kill now would leave the file: the snapshot, then the appended changes.
    QFile file(settings.statePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray appended = file.readAll();
    file.close();
    backend.reset();
    BackendSettings killed = settings;
    killed.statePath = dir.filePath(QStringLiteral("killed.json"));
    QFile killedFile(killed.statePath);
    ASSERT_TRUE(killedFile.open(QIODevice::WriteOnly));
    killedFile.write(appended);
    killedFile.close();
    start(killed);
    check("from the appended changes");

    // The same changes in an older backend's form: a snapshot, then one whole-setup record.
    Account* a = backend->state().account(QString::fromLatin1(TestOffice::accountA));
    Json old = Json::object();
    old["account"] = TestOffice::accountA;
    old["kind"] = "setup";
    old["channels"] = Json::array();
    for (const Channel& c : a->channels) old["channels"].push_back(c.toJson());
    old["layouts"] = Json::array();
    for (const Layout& l : a->layouts) old["layouts"].push_back(l.toJson(a->uid));
    old["devices"] = Json::array();
    for (const Device& d : a->devices) old["devices"].push_back(d.toJson());
    backend.reset();
    BackendSettings older = settings;
    older.statePath = dir.filePath(QStringLiteral("older.json"));
    QFile olderFile(older.statePath);
    ASSERT_TRUE(olderFile.open(QIODevice::WriteOnly));
    olderFile.write(dumpJson(TestOffice::seed()) + '\n' + dumpJson(old) + '\n');
    olderFile.close();
    start(older);
    check("from an older file's whole-setup record");
}

// A kill can cut the last change short: it was not answered, so it is skipped, and every
// change before it is read back.
TEST_F(BackendLongUseTest, AChangeCutShortByAKillIsSkippedAndTheRestIsRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BackendSettings settings;
    settings.statePath = dir.filePath(QStringLiteral("state.json"));
    start(settings);
    const auto page = [this](const char* id) {
        return http
            ->postJson(QStringLiteral("/command"),
                       command({{"MessageName", "BroadcastSignal"},
                                {"SignalId", id},
                                {"Message", "Room 1"},
                                {"ComposedMessage", Json::array()},
                                {"ChannelIds", Json::array({TestOffice::masterA})}},
                               TestOffice::accountA, QStringLiteral("dev-1")),
                       token)
            .status;
    };
    ASSERT_EQ(page("first"), 200);
    ASSERT_EQ(page("second"), 200);
    uploadLikeTheApp(1, 20);
    // The file as a kill now would leave it, with a change being written.
    QFile file(settings.statePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_GE(written.count('\n'), 2) << "changes are appended";
    BackendSettings copy = settings;
    copy.statePath = dir.filePath(QStringLiteral("killed.json"));
    QFile killed(copy.statePath);
    ASSERT_TRUE(killed.open(QIODevice::WriteOnly));
    killed.write(written + "\n{\"account\":\"" + QByteArray(TestOffice::accountA) + "\",\"kind\":\"pa");
    killed.close();

    backend.reset();
    start(copy);
    const Account* a = backend->state().account(QString::fromLatin1(TestOffice::accountA));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->hasPage(QStringLiteral("first")));
    EXPECT_TRUE(a->hasPage(QStringLiteral("second")));
    EXPECT_EQ(a->activity.size(), 20);
}

}  // namespace
}  // namespace corvane::backend::testing
