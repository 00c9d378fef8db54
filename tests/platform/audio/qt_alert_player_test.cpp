#include "platform/audio/qt_alert_player.h"

#include "models/core/sound_ids.h"
#include "platform/bounded_task.h"
#include "screens/main/incoming/incoming_alerts.h"
#include "services/alerts/audio_primer.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoroTask>
#include <QMediaDevices>

using corvane::models::alertAssetFor;
using corvane::models::SoundPack;
using corvane::platform::QtAlertPlayer;
using corvane::screens::IncomingAlerts;
using corvane::services::AudioPrimer;
using corvane::services::AudioPrimerState;
using namespace std::chrono_literals;

namespace {

// The failure text of a play request, empty when it played; bounded so a
// backend that never answers fails the test instead of hanging it.
QCoro::Task<QString> playOutcome(QtAlertPlayer& player, QString asset) {
    QString outcome;
    try {
        QCoro::Task<void> playing = player.play(asset);
        co_await corvane::platform::boundedBy(std::move(playing), 10s, QStringLiteral("play"));
    } catch (const corvane::platform::AudioError& e) {
        outcome = QStringLiteral("AudioError: ") + QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        outcome = QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    co_return outcome;
}

TEST(QtAlertPlayerTest, AMissingSoundFailsWithItsName) {
    QtAlertPlayer player(QStringLiteral(CORVANE_SOURCE_DIR));
    const QString outcome = QCoro::waitFor(playOutcome(player, QStringLiteral("sounds/none.mp3")));
    EXPECT_EQ(outcome, QStringLiteral("AudioError: sound file not found: sounds/none.mp3"));
}

TEST(QtAlertPlayerTest, ANameOutsideTheSoundsIsRefused) {
    // The source folder holds both sounds/ and README.md: only the sounds may be opened.
    QtAlertPlayer player(QStringLiteral(CORVANE_SOURCE_DIR));
    for (const char* name :
         {"sounds/../README.md", "README.md", "/etc/passwd", "sounds/sound1.mp3/..", "sounds/.mp3"}) {
        SCOPED_TRACE(name);
        const QString outcome = QCoro::waitFor(playOutcome(player, QString::fromUtf8(name)));
        EXPECT_EQ(outcome, QStringLiteral("AudioError: not a sound asset"));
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
        const QString outcome = QCoro::waitFor(playOutcome(player, asset));
        EXPECT_EQ(outcome, hasOutput ? QString() : QStringLiteral("AudioError: no audio output device"));
        player.stop();
    }
}

TEST(QtAlertPlayerTest, TheAudioCheckLocksOnlyWhenNoOutputCanPlay) {
    // What the "No alert sound" chip follows: with the sounds in place, only a missing
    // output device (or a failing decoder) locks the check.
    QtAlertPlayer player(QStringLiteral(CORVANE_BIN_DIR));
    AudioPrimer primer(player);
    QCoro::waitFor(primer.attempt(false, AudioPrimer::kDeadline));
    EXPECT_EQ(primer.state(),
              QMediaDevices::audioOutputs().isEmpty() ? AudioPrimerState::locked : AudioPrimerState::unlocked);
}

}  // namespace
