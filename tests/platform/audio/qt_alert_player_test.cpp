#include "platform/audio/qt_alert_player.h"

#include "platform/bounded_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::platform::QtAlertPlayer;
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

TEST(QtAlertPlayerTest, TheSilentProbePlaysOrSaysWhyNot) {
    QtAlertPlayer player(QStringLiteral(CORVANE_SOURCE_DIR));
    player.setVolume(0.0);
    const QString outcome = QCoro::waitFor(playOutcome(player, QStringLiteral("sounds/silence.mp3")));
    // Machines without an audio device (CI) fail cleanly; with one it plays.
    EXPECT_TRUE(outcome.isEmpty() || outcome.startsWith(QStringLiteral("AudioError: "))) << outcome.toStdString();
    player.stop();
}

}  // namespace
