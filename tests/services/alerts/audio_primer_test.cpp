/*
 * Checks how AudioPrimer finds out whether sound can be heard, by playing a silent clip through a
 * fake player that plays, fails or holds. An attempt moves the state from idle or locked to
 * priming, and its outcome then settles it as unlocked or locked. Reports from real alerts, and
 * from the player's output once it is followed, move the same state without a probe. Disposal
 * freezes it. Held plays are released by hand, so a test decides whether the result comes before
 * or after the attempt has ended.
 */
#include "services/alerts/audio_primer.h"

#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using corvane::services::AudioPrimer;
using corvane::services::AudioPrimerState;
using corvane::testing::FakeAlertPlayer;
using corvane::testing::WindowLogCapture;
using namespace std::chrono_literals;

namespace {

constexpr auto kShortDeadline = 20ms;

struct AttemptCase {
    const char* name;
    FakeAlertPlayer::Mode mode;
    bool bounded;
    AudioPrimerState after;
    const char* line;  // the one log line, or none
};

TEST(AudioPrimerTest, FirstAttemptOutcomes) {
    const AttemptCase cases[] = {
        {"plays", FakeAlertPlayer::Mode::plays, true, AudioPrimerState::unlocked, nullptr},
        {"no device", FakeAlertPlayer::Mode::fails, true, AudioPrimerState::locked,
         "Corvane: audio primer failed (fromGesture=false, AudioError): no audio output device"},
        {"never resolves", FakeAlertPlayer::Mode::holds, true, AudioPrimerState::locked,
         "Corvane: audio primer failed (fromGesture=false, TimeoutException): audio probe did not resolve"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowLogCapture log;
        FakeAlertPlayer player;
        player.mode = c.mode;
        AudioPrimer primer(player, kShortDeadline);
        QSignalSpy changed(&primer, &AudioPrimer::changed);
        corvane::testing::awaitTask(primer.attempt(false, c.bounded ? std::optional(8000ms) : std::nullopt));
        EXPECT_EQ(primer.state(), c.after);
        EXPECT_EQ(player.played, QStringList{QStringLiteral("sounds/silence.mp3")});
        EXPECT_FALSE(player.looping);
        // The two changes are idle to priming, then priming to the outcome; the late release
        // further down must not move the state again.
        EXPECT_EQ(changed.size(), 2);
        // The count catches a failure logged twice, which the text check below would let pass.
        EXPECT_EQ(log.countStartingWith(QStringLiteral("Corvane: audio primer failed")), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.line))) << log.lines().join('\n').toStdString();
        }
        // A probe that resolves after the deadline changes nothing.
        ASSERT_TRUE(player.releaseHeld());
        EXPECT_EQ(primer.state(), c.after);
    }
}

TEST(AudioPrimerTest, UnboundedAttemptWaitsAndASecondAttemptDoesNothing) {
    FakeAlertPlayer player;
    player.mode = FakeAlertPlayer::Mode::holds;
    AudioPrimer primer(player, kShortDeadline);
    // The task is kept, not awaited, because it cannot end before the release below. A QCoro task
    // runs at once up to its first suspension, so the state is already priming on the next line.
    QCoro::Task<void> first = primer.attempt(true);
    EXPECT_EQ(primer.state(), AudioPrimerState::priming);
    corvane::testing::awaitTask(primer.attempt(true));  // while priming: nothing
    EXPECT_EQ(player.played.size(), 1);
    emit player.release({});
    corvane::testing::awaitTask(std::move(first));
    EXPECT_EQ(primer.state(), AudioPrimerState::unlocked);
    corvane::testing::awaitTask(primer.attempt(true));  // after unlocked: nothing
    EXPECT_EQ(player.played.size(), 1);
}

TEST(AudioPrimerTest, AlertReportsMoveTheStateAndAGestureRetries) {
    WindowLogCapture log;
    FakeAlertPlayer player;
    player.mode = FakeAlertPlayer::Mode::fails;
    AudioPrimer primer(player, kShortDeadline);
    corvane::testing::awaitTask(primer.attempt(false, 8000ms));
    ASSERT_EQ(primer.state(), AudioPrimerState::locked);
    // Reports from real alerts move the state both ways without playing the silent clip, so the
    // two plays counted at the end are the two attempts.
    primer.noteAlertSucceeded();
    EXPECT_EQ(primer.state(), AudioPrimerState::unlocked);
    primer.noteAlertFailed();
    EXPECT_EQ(primer.state(), AudioPrimerState::locked);
    player.mode = FakeAlertPlayer::Mode::plays;
    // A new attempt probes again only because the state is locked; from unlocked it would return
    // without playing.
    corvane::testing::awaitTask(primer.attempt(true));
    EXPECT_EQ(primer.state(), AudioPrimerState::unlocked);
    EXPECT_EQ(player.played.size(), 2);
}

TEST(AudioPrimerTest, AFollowedPlayerMovesTheStateAsItsOutputGoesAndComesBack) {
    FakeAlertPlayer player;
    AudioPrimer primer(player, kShortDeadline);
    QSignalSpy changes(&primer, &AudioPrimer::changed);
    player.outputChanged(false);
    EXPECT_EQ(primer.state(), AudioPrimerState::idle) << "heard before it follows the player";
    primer.followPlayer();
    player.outputChanged(false);
    EXPECT_EQ(primer.state(), AudioPrimerState::locked);
    player.outputChanged(true);
    EXPECT_EQ(primer.state(), AudioPrimerState::unlocked);
    primer.dispose();
    player.outputChanged(false);
    EXPECT_EQ(primer.state(), AudioPrimerState::unlocked);
    // Only the two reports between followPlayer and dispose count: one to locked, one to unlocked.
    EXPECT_EQ(changes.count(), 2);
}

TEST(AudioPrimerTest, DisposeFailsTheRunningProbeAtOnceAndFreezesTheState) {
    WindowLogCapture log;
    FakeAlertPlayer player;
    player.mode = FakeAlertPlayer::Mode::holds;
    AudioPrimer primer(player, 10s);
    QSignalSpy changed(&primer, &AudioPrimer::changed);
    // Both limits are seconds long, so what ends this attempt is the disposal; the log line names
    // StateError, not the TimeoutException of a missed deadline.
    QCoro::Task<void> running = primer.attempt(true, 8000ms);
    primer.dispose();
    corvane::testing::awaitTask(std::move(running));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Corvane: audio primer failed (fromGesture=true, StateError): audio primer disposed mid-probe")));
    // The failure is logged but no longer moves the state to locked, so the single change counted
    // below is idle to priming.
    EXPECT_EQ(primer.state(), AudioPrimerState::priming);
    primer.noteAlertSucceeded();
    corvane::testing::awaitTask(primer.attempt(true));
    EXPECT_EQ(primer.state(), AudioPrimerState::priming);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(player.played.size(), 1);
    ASSERT_TRUE(player.releaseHeld());
}

}  // namespace

namespace {

TEST(AudioPrimerTest, APrimerDestroyedMidProbeEndsItsAttempt) {
    FakeAlertPlayer player;
    player.mode = FakeAlertPlayer::Mode::holds;
    auto primer = std::make_unique<AudioPrimer>(player, 10s);
    QCoro::Task<void> running = primer->attempt(false, 8000ms);
    // The attempt is still suspended when its primer goes away. The wait below must return rather
    // than hang, and the play released afterwards finds no primer left.
    primer.reset();
    corvane::testing::awaitTask(std::move(running));
    ASSERT_TRUE(player.releaseHeld());
}

}  // namespace
