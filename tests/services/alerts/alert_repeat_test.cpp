/*
 * Drives AlertRepeat on a hand-moved clock to pin when repeatDue is emitted and what ends the
 * repeat. The check given to the constructor answers whether an id is still the incoming one; a
 * tick that gets false stops the repeat without sounding. The tests change that answer, or restart
 * and cancel, between advances.
 */
#include "services/alerts/alert_repeat.h"
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using corvane::services::AlertRepeat;
using corvane::testing::ManualTimerSource;

TEST(AlertRepeat, APageNobodyAnswersSoundsFiveTimes) {
    auto timers = std::make_shared<ManualTimerSource>();
    QString incoming = QStringLiteral("s1");
    AlertRepeat repeat([&](const QString& id) { return id == incoming; }, timers);
    QSignalSpy plays(&repeat, &AlertRepeat::repeatDue);
    repeat.start(QStringLiteral("s1"));  // the first play is the arrival's
    std::vector<qint64> at;
    QObject::connect(&repeat, &AlertRepeat::repeatDue, [&] { at.push_back(timers->nowMs()); });
    timers->advance(60'000);
    // Repeats come every 6 s, four in all; with the arrival's own play at 0 s that makes five
    // sounds.
    EXPECT_EQ(at, (std::vector<qint64>{6000, 12000, 18000, 24000}));
    EXPECT_FALSE(repeat.isRunning()) << "the tick at 30 s ends it";
    EXPECT_EQ(timers->activeCount(), 0);
    EXPECT_EQ(plays.at(0).at(0).toString(), QStringLiteral("s1"));
}

TEST(AlertRepeat, TakingThePageDownEndsTheRepeatAtTheNextTick) {
    auto timers = std::make_shared<ManualTimerSource>();
    QString incoming = QStringLiteral("s1");
    AlertRepeat repeat([&](const QString& id) { return id == incoming; }, timers);
    QSignalSpy plays(&repeat, &AlertRepeat::repeatDue);
    repeat.start(QStringLiteral("s1"));
    // Only the 6 s tick falls within these 10 s; the next, at 12 s, finds the id cleared.
    timers->advance(10'000);
    incoming.clear();  // acknowledged after 10 s
    timers->advance(60'000);
    EXPECT_EQ(plays.count(), 1) << "with the arrival's play, exactly two";
    EXPECT_FALSE(repeat.isRunning());

    // A newer page replaces the recorded one: the old page's repeat stops.
    incoming = QStringLiteral("s2");
    repeat.start(QStringLiteral("s1"));
    timers->advance(6000);
    EXPECT_EQ(plays.count(), 1);
    EXPECT_FALSE(repeat.isRunning());
}

TEST(AlertRepeat, StartReplacesAndCancelStops) {
    auto timers = std::make_shared<ManualTimerSource>();
    AlertRepeat repeat([](const QString&) { return true; }, timers);
    QSignalSpy plays(&repeat, &AlertRepeat::repeatDue);
    repeat.start(QStringLiteral("s1"));
    timers->advance(7000);
    repeat.start(QStringLiteral("s2"));
    EXPECT_EQ(repeat.repeatsLeft(), 4);
    EXPECT_EQ(timers->activeCount(), 1);
    // From 7 s this reaches 13 s, where s2 sounds. A leftover s1 timer would also have sounded at
    // 12 s and made the final count 3.
    timers->advance(6000);
    EXPECT_EQ(plays.last().at(0).toString(), QStringLiteral("s2"));
    repeat.cancel();
    EXPECT_EQ(repeat.repeatsLeft(), 0);
    EXPECT_TRUE(repeat.signalId().isEmpty());
    timers->advance(60'000);
    EXPECT_EQ(plays.count(), 2);
    // The check accepts any id here, so it is start itself that refuses an empty one.
    repeat.start(QString());
    EXPECT_FALSE(repeat.isRunning());
}
