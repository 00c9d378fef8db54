#include "platform/audio/qt_alert_player.h"

#include "models/core/sound_ids.h"
#include "platform/bounded_task.h"
#include "services/alerts/audio_primer.h"
#include "services/incoming/incoming_alerts.h"

#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/test_sound_server.h"
#include "support/wait_until.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using corvane::models::alertAssetFor;
using corvane::models::SoundPack;
using corvane::platform::AudioError;
using corvane::platform::QtAlertPlayer;
using corvane::services::AudioPrimer;
using corvane::services::AudioPrimerState;
using corvane::services::IncomingAlerts;
using corvane::testing::settle;
using corvane::testing::TestSoundServer;
using corvane::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

bool hasOutput() { return TestSoundServer::processHasOutput(); }

// The test command gives the tests a sound server with a null output (PULSE_SERVER set);
// there a missing output is a failure, elsewhere the test cannot run.
#define REQUIRE_AUDIO_OUTPUT()                                                                                    \
    do {                                                                                                          \
        if (hasOutput()) break;                                                                                   \
        if (qEnvironmentVariableIsSet("PULSE_SERVER")) FAIL() << "the test command's sound server has no output"; \
        GTEST_SKIP() << "no audio output here (scripts/with-sound-server gives one)";                             \
    } while (false)

// The failure text of a play request, empty when it played; bounded so a
// backend that never answers fails the test instead of hanging it.
QCoro::Task<QString> outcomeOf(QCoro::Task<void> playing) {
    QString outcome;
    try {
        co_await corvane::platform::boundedBy(std::move(playing), 10s, QStringLiteral("play"));
    } catch (const AudioError& e) {
        outcome = (e.cause() == AudioError::Cause::file ? QStringLiteral("AudioError(file): ")
                                                        : QStringLiteral("AudioError: ")) +
                  QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        outcome = QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    co_return outcome;
}

QCoro::Task<QString> playOutcome(QtAlertPlayer& player, QString asset) {
    return outcomeOf(asset.isEmpty() ? player.playAlarmTone() : player.play(asset));
}

TEST(QtAlertPlayerTest, AMissingSoundFailsWithItsName) {
    QtAlertPlayer player(QStringLiteral(CORVANE_SOURCE_DIR));
    const QString outcome = corvane::testing::awaitTask(playOutcome(player, QStringLiteral("sounds/none.mp3")));
    EXPECT_EQ(outcome, QStringLiteral("AudioError(file): sound file not found: sounds/none.mp3"));
}

TEST(QtAlertPlayerTest, ANameOutsideTheSoundsIsRefused) {
    // The source folder holds both sounds/ and README.md: only the sounds may be opened.
    QtAlertPlayer player(QStringLiteral(CORVANE_SOURCE_DIR));
    for (const char* name :
         {"sounds/../README.md", "README.md", "/etc/passwd", "sounds/sound1.mp3/..", "sounds/.mp3"}) {
        SCOPED_TRACE(name);
        const QString outcome = corvane::testing::awaitTask(playOutcome(player, QString::fromUtf8(name)));
        EXPECT_EQ(outcome, QStringLiteral("AudioError(file): not a sound asset"));
    }
}

TEST(QtAlertPlayerTest, TheBuiltSoundsPlayWhereAnOutputExistsAndOtherwiseSayThereIsNone) {
    // The player as the running program makes it: looking beside the program.
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    player.setVolume(0.0);
    const bool hasOutput = ::hasOutput();
    for (const QString& asset :
         {AudioPrimer::kProbeAsset, alertAssetFor(SoundPack::spa, 7), IncomingAlerts::kEmergencySound}) {
        SCOPED_TRACE(asset.toStdString());
        player.setLooping(asset == IncomingAlerts::kEmergencySound);
        const QString outcome = corvane::testing::awaitTask(playOutcome(player, asset));
        EXPECT_EQ(outcome, hasOutput ? QString() : QStringLiteral("AudioError: no audio output device"));
        player.stop();
    }
}

TEST(QtAlertPlayerTest, TheAudioCheckLocksOnlyWhenNoOutputCanPlay) {
    // What the "No alert sound" chip follows: with the sounds in place, only a missing
    // output device (or a failing decoder) locks the check.
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    AudioPrimer primer(player);
    corvane::testing::awaitTask(primer.attempt(false, AudioPrimer::kDeadline));
    EXPECT_EQ(primer.state(), hasOutput() ? AudioPrimerState::unlocked : AudioPrimerState::locked);
}

TEST(QtAlertPlayerTest, TheAlarmGoesRoundUntilStopped) {
    REQUIRE_AUDIO_OUTPUT();
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    player.setVolume(0.0);
    player.setLooping(true);
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)), QString());
    // Handed to the output to its end twice: it went on from its start after the first.
    ASSERT_TRUE(waitUntil([&] { return player.passes() >= 2; }));
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.wantsSound());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(player.isPlaying());
}

// A server of the test's own, where the null sink is the only output: in the test command
// its tools must be there (scripts/bootstrap installs them); run by hand without them, skip.
#define START_OWN_SOUND_SERVER(server)                                                                       \
    do {                                                                                                     \
        const std::string missing = TestSoundServer::missingTools().join(u' ').toStdString();                \
        if (!missing.empty() && qEnvironmentVariableIsSet("PULSE_SERVER")) {                                 \
            FAIL() << "missing " << missing;                                                                 \
        }                                                                                                    \
        if (!missing.empty()) GTEST_SKIP() << "no " << missing << " here (scripts/bootstrap installs them)"; \
        ASSERT_TRUE((server).start()) << "the test's own sound server did not start";                        \
        (server).use();                                                                                      \
    } while (false)

// A headset plugged in, a sound server's output loaded: the alarm that found no output
// starts then, while it is still wanted, and the "No alert sound" state it caused clears; a
// single alert that found none stays over.
TEST(QtAlertPlayerTest, AnAlarmThatFoundNoOutputStartsWhenOneAppears) {
    TestSoundServer server;
    START_OWN_SOUND_SERVER(server);
    const auto noOutput = QStringLiteral("AudioError: no audio output device");
    struct Row {
        const char* name;
        bool looping;
        bool stoppedFirst;
        bool startsLater;
    };
    const Row rows[] = {{"the alarm", true, false, true},
                        {"the alarm, acknowledged meanwhile", true, true, false},
                        {"a single alert", false, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(server.unloadSink());
        QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
        AudioPrimer primer(player);
        primer.followPlayer();
        player.setLooping(row.looping);
        const QString asset = row.looping ? IncomingAlerts::kEmergencySound : alertAssetFor(SoundPack::classic, 1);
        EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, asset)), noOutput);
        // As the alert code reports it.
        primer.noteAlertFailed();
        EXPECT_FALSE(player.isPlaying());
        if (row.stoppedFirst) player.stop();
        EXPECT_EQ(player.wantsSound(), row.startsLater);
        ASSERT_TRUE(server.loadSink());
        if (row.startsLater) {
            ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && server.streams() == 1; }));
            EXPECT_TRUE(server.carriesSound());
            EXPECT_EQ(primer.state(), AudioPrimerState::unlocked);
        } else {
            // Nothing looks for an output any more.
            ASSERT_TRUE(settle());
            EXPECT_FALSE(player.wantsSound());
            EXPECT_FALSE(player.isPlaying());
            EXPECT_EQ(server.streams(), 0);
            EXPECT_EQ(primer.state(), AudioPrimerState::locked);
        }
        player.stop();
        ASSERT_TRUE(waitUntil([&] { return server.streams() == 0; }));
    }
}

// The player at full volume (into nothing), and what it told of its output.
struct HeardPlayer {
    HeardPlayer() {
        player.setVolume(1.0);
        player.setOutputListener([this](bool audible) { heard.push_back(audible); });
    }
    QtAlertPlayer player{QStringLiteral(CORVANE_BIN_DIR)};
    std::vector<bool> heard;
};

// A headset unplugged and plugged in again, mid-alarm, twice: each time the alarm plays again
// by itself, and a sound after a loss plays (or says there is no output) and nothing aborts.
TEST(QtAlertPlayerTest, AnAlarmWhoseOutputGoesAndComesBackPlaysAgain) {
    TestSoundServer server;
    START_OWN_SOUND_SERVER(server);
    HeardPlayer heard;
    QtAlertPlayer& player = heard.player;
    player.setLooping(true);
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)), QString());
    ASSERT_TRUE(waitUntil([&] { return server.streams() == 1; }));
    EXPECT_TRUE(server.carriesSound());
    std::vector<bool> told;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(server.unloadSink());
        ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); })) << "the lost output is still taken for playing";
        told.push_back(false);
        EXPECT_EQ(heard.heard, told);
        EXPECT_TRUE(player.wantsSound());
        ASSERT_TRUE(server.loadSink());
        ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && server.streams() == 1; }));
        told.push_back(true);
        EXPECT_EQ(heard.heard, told);
        EXPECT_TRUE(server.carriesSound());
    }
    // An ordinary alert after the losses plays, and plays to its end (heard on its own: the
    // alarm is answered first).
    player.stop();
    ASSERT_TRUE(waitUntil([&] { return server.streams() == 0; }));
    player.setLooping(false);
    ASSERT_TRUE(server.listen());
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 1))), QString());
    EXPECT_TRUE(server.heard());
    ASSERT_TRUE(waitUntil([&] { return !player.wantsSound() && server.streams() == 0; }));
    // One with no output says so, and the next one plays once the output is back.
    ASSERT_TRUE(server.unloadSink());
    EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 2))),
              QStringLiteral("AudioError: no audio output device"));
    ASSERT_TRUE(server.loadSink());
    ASSERT_TRUE(server.listen());
    EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 2))), QString());
    EXPECT_TRUE(server.heard());
    // The one that found no output is not heard of; the one after it is.
    told.push_back(true);
    EXPECT_EQ(heard.heard, told);
}

// The sound server itself goes mid-alarm (restarted, crashed) and comes back on the same
// socket seconds later, after a sound asked for meanwhile failed at once: the alarm plays
// again by itself.
TEST(QtAlertPlayerTest, AnAlarmOutlivesItsSoundServer) {
    TestSoundServer server;
    START_OWN_SOUND_SERVER(server);
    HeardPlayer heard;
    QtAlertPlayer& player = heard.player;
    player.setLooping(true);
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, QString())), QString());
    ASSERT_TRUE(waitUntil([&] { return server.streams() == 1; }));
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    EXPECT_EQ(heard.heard, std::vector<bool>{false});
    // A single sound meanwhile fails, and the alarm asked for again keeps looking.
    player.setLooping(false);
    EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 1))),
              QStringLiteral("AudioError: no audio output device"));
    player.setLooping(true);
    EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)),
              QStringLiteral("AudioError: no audio output device"));
    // Away for a good while: twenty tries, a quarter of a second apart (Qt's own output
    // tried once, three seconds on, and then never again).
    const int tries = player.serverConnects();
    ASSERT_TRUE(waitUntil([&] { return player.serverConnects() >= tries + 20; }));
    EXPECT_TRUE(player.wantsSound());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && server.streams() == 1; }));
    EXPECT_TRUE(server.carriesSound());
    EXPECT_EQ(heard.heard, (std::vector<bool>{false, true}));
    // And an ordinary sound afterwards plays.
    player.stop();
    ASSERT_TRUE(waitUntil([&] { return server.streams() == 0; }));
    player.setLooping(false);
    ASSERT_TRUE(server.listen());
    EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 3))), QString());
    EXPECT_TRUE(server.heard());
}

TEST(QtAlertPlayerTest, WithoutItsSoundFilesTheProgramStillHasAnAlarm) {
    // In the test command the broken file and the tone are played for real.
    if (qEnvironmentVariableIsSet("PULSE_SERVER")) {
        ASSERT_TRUE(hasOutput()) << "the sound server has no output";
    }
    // A program whose sounds folder is missing, and one whose alarm file is broken.
    QTemporaryDir bare, broken;
    ASSERT_TRUE(bare.isValid() && broken.isValid());
    QDir(broken.path()).mkpath(QStringLiteral("sounds"));
    QFile junk(QDir(broken.path()).filePath(IncomingAlerts::kEmergencySound));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    for (const QTemporaryDir* programDir : {&bare, &broken}) {
        QtAlertPlayer player(programDir->path());
        player.setVolume(0.0);
        player.setLooping(true);
        const QString outcome = corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound));
        if (programDir == &bare) {
            EXPECT_EQ(outcome, QStringLiteral("AudioError(file): sound file not found: sounds/emergencysounds1.mp3"));
        } else if (hasOutput()) {
            EXPECT_TRUE(outcome.startsWith(QStringLiteral("AudioError(file): "))) << outcome.toStdString();
        }
        // The tone needs no file of the program's.
        EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, QString())),
                  hasOutput() ? QString() : QStringLiteral("AudioError: no audio output device"));
        if (hasOutput()) {
            EXPECT_TRUE(player.isPlaying());
        }
        player.stop();
    }
}

// The alarm file of a program, as it may be found on a computer.
struct AlarmFileRow {
    const char* name;
    std::function<QByteArray(const QByteArray& good)> content;  // no value: no file
    bool decodes;
};

QByteArray junk(qsizetype size) {
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (char& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = char(x >> 24);
    }
    return bytes;
}

// Writes `content` as the alarm of a program in `programDir`; none when it has no value.
void writeAlarm(const QTemporaryDir& programDir, const std::optional<QByteArray>& content) {
    if (!content) return;
    QDir(programDir.path()).mkpath(QStringLiteral("sounds"));
    QFile file(QDir(programDir.path()).filePath(IncomingAlerts::kEmergencySound));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*content);
}

const std::vector<AlarmFileRow>& alarmFileRows() {
    static const std::vector<AlarmFileRow> rows = {
        {"the alarm as built", [](const QByteArray& good) { return good; }, true},
        {"junk behind an MP3 frame header", [](const QByteArray& good) { return good.left(4) + junk(40000); }, false},
        {"junk behind an ID3 tag",
         [](const QByteArray&) { return QByteArray("ID3\x04\x00\x00\x00\x00\x00\x0a", 10) + junk(40000); }, false},
        {"good frames that break off into junk", [](const QByteArray& good) { return good.left(600) + junk(40000); },
         false},
        {"an empty file", [](const QByteArray&) { return QByteArray(); }, false},
        {"no file", nullptr, false},
    };
    return rows;
}

QByteArray builtAlarm() {
    QFile file(QDir(QStringLiteral(CORVANE_BIN_DIR)).filePath(IncomingAlerts::kEmergencySound));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever the alarm file holds, an emergency sounds at once: the file is known good or bad
// before anything waits (no decoder runs beside the loop), and a bad one leaves the built-in
// tone to start straight away.
TEST(QtAlertPlayerTest, AnAlarmFileIsJudgedAtOnceAndAFailingOneGivesTheToneWithoutWaiting) {
    REQUIRE_AUDIO_OUTPUT();
    const QByteArray good = builtAlarm();
    ASSERT_FALSE(good.isEmpty());
    for (const AlarmFileRow& row : alarmFileRows()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir programDir;
        ASSERT_TRUE(programDir.isValid());
        ASSERT_NO_FATAL_FAILURE(writeAlarm(programDir, row.content ? std::optional(row.content(good)) : std::nullopt));
        QtAlertPlayer player(programDir.path());
        player.setVolume(0.0);
        player.setLooping(true);
        // As the main screen asks when it starts.
        EXPECT_EQ(player.keepReady(IncomingAlerts::kEmergencySound), row.decodes);
        QCoro::Task<void> playing = player.play(IncomingAlerts::kEmergencySound);
        if (!row.decodes) {
            EXPECT_TRUE(playing.isReady()) << "the failure waited";
            const QString outcome = corvane::testing::awaitTask(outcomeOf(std::move(playing)));
            EXPECT_TRUE(outcome.startsWith(QStringLiteral("AudioError(file): "))) << outcome.toStdString();
            QCoro::Task<void> tone = player.playAlarmTone();
            EXPECT_EQ(corvane::testing::awaitTask(outcomeOf(std::move(tone))), QString());
        } else {
            EXPECT_EQ(corvane::testing::awaitTask(outcomeOf(std::move(playing))), QString());
        }
        EXPECT_TRUE(player.isPlaying());
        EXPECT_TRUE(player.wantsSound());
        // A good alarm was decoded once, when it was kept ready.
        EXPECT_EQ(player.decodes(), row.decodes ? 1 : (row.content ? 2 : 0));
        player.stop();
    }
}

// The alarm kept ready stays decoded however many other sounds played since; without it
// kept, those sounds push it out.
TEST(QtAlertPlayerTest, TheAlarmKeptReadyOutlastsEveryOtherSound) {
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept ready" : "played only");
        QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
        player.setVolume(0.0);
        if (kept) {
            ASSERT_TRUE(player.keepReady(IncomingAlerts::kEmergencySound));
        } else {
            static_cast<void>(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)));
        }
        ASSERT_EQ(player.decodes(), 1);
        for (int id = 1; id <= 12; ++id)
            static_cast<void>(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::spa, id))));
        player.stop();
        const int before = player.decodes();
        ASSERT_EQ(before, 13);
        static_cast<void>(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)));
        player.stop();
        EXPECT_EQ(player.decodes(), kept ? before : before + 1);
    }
}

}  // namespace
