#include "platform/audio/qt_alert_player.h"

#include "models/core/sound_ids.h"
#include "platform/bounded_task.h"
#include "screens/main/incoming/incoming_alerts.h"
#include "services/alerts/audio_primer.h"

#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/wait_until.h"

#include <QAudioDevice>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTemporaryDir>

using corvane::models::alertAssetFor;
using corvane::models::SoundPack;
using corvane::platform::AudioError;
using corvane::platform::QtAlertPlayer;
using corvane::screens::IncomingAlerts;
using corvane::services::AudioPrimer;
using corvane::services::AudioPrimerState;
using corvane::testing::settle;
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

// Starts the looping alarm, silently, and moves it to just before its end.
void playAlarmNearItsEnd(QtAlertPlayer& player) {
    player.setVolume(0.0);
    player.setLooping(true);
    ASSERT_EQ(corvane::testing::awaitTask(playOutcome(player, IncomingAlerts::kEmergencySound)), QString());
    QMediaPlayer* media = player.mediaPlayer();
    ASSERT_TRUE(waitUntil([media] { return media->duration() > 1000; }));
    media->setPosition(media->duration() - 300);
}

TEST(QtAlertPlayerTest, TheAlarmStartsAgainAtItsEndUntilStopped) {
    REQUIRE_AUDIO_OUTPUT();
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    ASSERT_NO_FATAL_FAILURE(playAlarmNearItsEnd(player));
    QMediaPlayer* media = player.mediaPlayer();
    ASSERT_TRUE(waitUntil([&] { return player.loop().restarts() >= 1; }));
    // It plays again from its start, not at the end where it was.
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && media->position() > 0; }));
    EXPECT_LT(media->position(), media->duration() / 2);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(player.isPlaying());
}

TEST(QtAlertPlayerTest, AStopWhileTheRestartIsDueLeavesTheAlarmStopped) {
    REQUIRE_AUDIO_OUTPUT();
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    bool ended = false;
    // The acknowledgement lands between the end of the media and the restart.
    QObject::connect(player.mediaPlayer(), &QMediaPlayer::mediaStatusChanged, &player,
                     [&](QMediaPlayer::MediaStatus status) {
                         if (status != QMediaPlayer::EndOfMedia || ended) return;
                         ended = true;
                         player.stop();
                     });
    ASSERT_NO_FATAL_FAILURE(playAlarmNearItsEnd(player));
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(player.loop().restarts(), 0);
    EXPECT_FALSE(player.isPlaying());
}

// A headset plugged in, a sound server started: the alarm that found no output starts
// then, while it is still wanted; a single alert that found none stays over.
TEST(QtAlertPlayerTest, AnAlarmThatFoundNoOutputStartsWhenOneAppears) {
    REQUIRE_AUDIO_OUTPUT();
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    bool outputs = false;
    player.setOutputProbe([&outputs] { return outputs; });
    player.setVolume(0.0);
    const auto outputAppears = [&] {
        outputs = true;
        emit player.mediaDevices()->audioOutputsChanged();
    };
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
        outputs = false;
        player.setLooping(row.looping);
        const QString asset = row.looping ? IncomingAlerts::kEmergencySound : AudioPrimer::kProbeAsset;
        EXPECT_EQ(corvane::testing::awaitTask(playOutcome(player, asset)), noOutput);
        EXPECT_FALSE(player.isPlaying());
        if (row.stoppedFirst) player.stop();
        outputAppears();
        if (row.startsLater) {
            ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));
        } else {
            ASSERT_TRUE(settle());
            EXPECT_FALSE(player.isPlaying());
        }
        player.stop();
    }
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
