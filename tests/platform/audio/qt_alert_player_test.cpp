#include "platform/audio/qt_alert_player.h"

#include "models/core/sound_ids.h"
#include "platform/bounded_task.h"
#include "screens/main/incoming/incoming_alerts.h"
#include "services/alerts/audio_primer.h"

#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/test_sound_sink.h"
#include "support/wait_until.h"

#include <QAudioDevice>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <vector>

using corvane::models::alertAssetFor;
using corvane::models::SoundPack;
using corvane::platform::AudioError;
using corvane::platform::QtAlertPlayer;
using corvane::screens::IncomingAlerts;
using corvane::services::AudioPrimer;
using corvane::services::AudioPrimerState;
using corvane::testing::settle;
using corvane::testing::TestSoundSink;
using corvane::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

bool hasOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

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
QCoro::Task<QString> playOutcome(QtAlertPlayer& player, QString asset) {
    QString outcome;
    try {
        QCoro::Task<void> playing = asset.isEmpty() ? player.playAlarmTone() : player.play(asset);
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
    const bool hasOutput = !QMediaDevices::audioOutputs().isEmpty();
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
    EXPECT_EQ(primer.state(),
              QMediaDevices::audioOutputs().isEmpty() ? AudioPrimerState::locked : AudioPrimerState::unlocked);
}

TEST(QtAlertPlayerTest, TheAlarmGoesRoundUntilStopped) {
    REQUIRE_AUDIO_OUTPUT();
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    player.setVolume(0.0);
    player.setLooping(true);
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)), QString());
    // Handed to the output to its end twice: it started again after the first.
    ASSERT_TRUE(waitUntil([&] { return player.passes() >= 2; }));
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(player.isPlaying());
}

// The output is unloaded and loaded again beside a sound server of the test's own, where it
// is the only one: the real player, on the machine's default output, as the program has it.
TEST(QtAlertPlayerTest, AnAlarmFollowsItsOutputAwayAndBack) {
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) GTEST_SKIP() << "no sound server (scripts/with-sound-server)";
    EXPECT_TRUE(TestSoundSink::runWithOwnServer(QStringLiteral("QtAlertPlayerOwnServerTest.*")));
}

// Runs only in the process that test starts.
#define REQUIRE_OWN_SOUND_SERVER()                                                     \
    do {                                                                               \
        if (TestSoundSink::ownServer()) break;                                         \
        GTEST_SKIP() << "run by QtAlertPlayerTest.AnAlarmFollowsItsOutputAwayAndBack"; \
    } while (false)

// The player on the default output, heard at full volume (into nothing), and what it told of
// its output.
struct HeardPlayer {
    HeardPlayer() {
        player.setVolume(1.0);
        player.setOutputListener([this](bool audible) { heard.push_back(audible); });
    }
    QtAlertPlayer player{QStringLiteral(CORVANE_BIN_DIR)};
    std::vector<bool> heard;
};

// A headset plugged in, a sound server started: the alarm that found no output starts
// then, while it is still wanted; a single alert that found none stays over.
TEST(QtAlertPlayerOwnServerTest, AnAlarmThatFoundNoOutputStartsWhenOneAppears) {
    REQUIRE_OWN_SOUND_SERVER();
    TestSoundSink sink;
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
        ASSERT_TRUE(sink.unload());
        ASSERT_TRUE(waitUntil([&] { return sink.device().isNull(); }));
        HeardPlayer heard;
        QtAlertPlayer& player = heard.player;
        player.setLooping(row.looping);
        const QString asset = row.looping ? IncomingAlerts::kEmergencySound : alertAssetFor(SoundPack::classic, 1);
        EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, asset)), noOutput);
        EXPECT_FALSE(player.isPlaying());
        if (row.stoppedFirst) player.stop();
        ASSERT_TRUE(sink.load());
        ASSERT_TRUE(waitUntil([&] { return !sink.device().isNull(); }));
        if (row.startsLater) {
            ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && sink.streams() == 1; }));
            EXPECT_TRUE(sink.carriesSound());
            EXPECT_EQ(heard.heard, std::vector<bool>{true});
        } else {
            ASSERT_TRUE(settle());
            EXPECT_FALSE(player.isPlaying());
            EXPECT_EQ(sink.streams(), 0);
            EXPECT_TRUE(heard.heard.empty());
        }
        player.stop();
    }
}

// A headset unplugged and plugged in again, mid-alarm, twice: each time the alarm plays
// again, and a sound after a loss plays (or says there is no output) and nothing aborts.
TEST(QtAlertPlayerOwnServerTest, AnAlarmWhoseOutputGoesAndComesBackPlaysAgain) {
    REQUIRE_OWN_SOUND_SERVER();
    TestSoundSink sink;
    ASSERT_TRUE(waitUntil([&] { return !sink.device().isNull(); }));
    HeardPlayer heard;
    QtAlertPlayer& player = heard.player;
    player.setLooping(true);
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)), QString());
    ASSERT_TRUE(waitUntil([&] { return sink.streams() == 1; }));
    EXPECT_TRUE(sink.carriesSound());
    std::vector<bool> told;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(sink.unload());
        ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); })) << "the lost output is still taken for playing";
        told.push_back(false);
        EXPECT_EQ(heard.heard, told);
        ASSERT_TRUE(sink.load());
        ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && sink.streams() == 1; }));
        told.push_back(true);
        EXPECT_EQ(heard.heard, told);
        EXPECT_TRUE(sink.carriesSound());
    }
    // An ordinary alert after the losses plays, and plays to its end.
    player.setLooping(false);
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 1))), QString());
    EXPECT_TRUE(sink.carriesSound());
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying() && sink.streams() == 0; }));
    // One with no output says so, and the next one plays once the output is back.
    ASSERT_TRUE(sink.unload());
    ASSERT_TRUE(waitUntil([&] { return sink.device().isNull(); }));
    EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 2))),
              QStringLiteral("AudioError: no audio output device"));
    ASSERT_TRUE(sink.load());
    ASSERT_TRUE(waitUntil([&] { return !sink.device().isNull(); }));
    EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, alertAssetFor(SoundPack::classic, 2))), QString());
    EXPECT_TRUE(sink.carriesSound());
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

}  // namespace
