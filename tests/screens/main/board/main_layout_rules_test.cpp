// Which layout a finished load shows, the retry waits and the stale line.

#include "screens/main/board/main_layout_rules.h"

#include <gtest/gtest.h>

using namespace corvane;
using screens::ShownLayout;

namespace {

// Checks the layout rules as plain functions on hand-made layouts and times, with no backend,
// timer or event loop. decideShownLayout weighs a finished load against the copy on screen and the
// last good copy; the other functions give the next retry wait, the kind of board area and the
// text of the stale line.
models::Layout layoutNamed(const QString& id) { return models::Layout(id, "acc", id, false, false, {}); }

// Three different times, so wantConfirmed tells which source was chosen: kOld belongs to the shown
// copy, kLastGood to the last good one and kNow to the load.
const models::Timestamp kOld = models::Timestamp::fromMSecs(1'700'000'000'000);
const models::Timestamp kLastGood = models::Timestamp::fromMSecs(1'690'000'000'000);
const models::Timestamp kNow = models::Timestamp::fromMSecs(1'800'000'000'000);

}  // namespace

TEST(MainLayoutRules, WhatAFinishedLoadShows) {
    // The two last good copies differ only in their channel, which decides whether a failed load
    // may fall back on them.
    const ShownLayout shownA{layoutNamed("shown"), QStringLiteral("A"), kOld, false};
    const ShownLayout lastGoodA{layoutNamed("good"), QStringLiteral("A"), kLastGood, false};
    const ShownLayout lastGoodB{layoutNamed("good"), QStringLiteral("B"), kLastGood, false};
    struct Row {
        const char* name;
        bool loaded;
        std::optional<QString> requested;
        ShownLayout shown;
        ShownLayout lastGood;
        QString wantLayout;  // "" for nothing
        bool wantStale;
        std::optional<models::Timestamp> wantConfirmed;
        std::optional<QString> wantChannel;
    };
    // A loaded layout wins, then the shown copy if its channel is the requested one, then the last
    // good copy if its channel matches or none was requested. Requesting C with A shown and B last
    // good therefore gives nothing.
    const Row rows[] = {
        {"a layout came: fresh, confirmed now", true, "A", shownA, lastGoodA, "new", false, kNow, "A"},
        {"failed, same channel: the shown copy stays stale", false, "A", shownA, lastGoodB, "shown", true, kOld, "A"},
        {"failed after a switch: last good of that channel", false, "B", shownA, lastGoodB, "good", true, kLastGood,
         "B"},
        {"failed after a switch, last good of another channel: nothing", false, "C", shownA, lastGoodB, "", false,
         std::nullopt, std::nullopt},
        {"no send channel: last good whatever its channel", false, std::nullopt, shownA, lastGoodB, "good", true,
         kLastGood, "B"},
        {"empty id counts as none", false, QString(), ShownLayout{}, lastGoodB, "good", true, kLastGood, "B"},
        {"nothing known: nothing", false, "A", ShownLayout{}, ShownLayout{}, "", false, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<models::Layout> loaded =
            row.loaded ? std::optional(layoutNamed("new")) : std::optional<models::Layout>();
        const ShownLayout got = screens::decideShownLayout(loaded, kNow, row.requested, row.shown, row.lastGood);
        // Qt treats a null and an empty QString as equal, so "" in the table matches the case with
        // no layout.
        EXPECT_EQ(got.layout ? got.layout->layoutId() : QString(), row.wantLayout);
        EXPECT_EQ(got.stale, row.wantStale);
        EXPECT_EQ(got.confirmedAt, row.wantConfirmed);
        if (got.layout) {
            EXPECT_EQ(got.sendChannelId, row.wantChannel);
        }
    }
}

TEST(MainLayoutRules, RetryWaitsDoubleUpToFiveMinutes) {
    std::chrono::seconds delay = screens::kLayoutRetryDelay;
    QList<qint64> waits;
    for (int i = 0; i < 7; ++i) {
        // The wait is noted before it is stepped, so the list begins with the starting delay; the
        // last two values show that the 300 s limit holds.
        waits << delay.count();
        delay = screens::nextLayoutRetryDelay(delay);
    }
    EXPECT_EQ(waits, (QList<qint64>{20, 40, 80, 160, 300, 300, 300}));
}

TEST(MainLayoutRules, BoardAreaAndStaleLine) {
    using screens::BoardAreaKind;
    // Without a layout the second flag parts loading from failed; with one, the third parts fresh
    // from stale.
    EXPECT_EQ(screens::boardAreaKind(false, false, false), BoardAreaKind::loading);
    EXPECT_EQ(screens::boardAreaKind(false, true, false), BoardAreaKind::failed);
    EXPECT_EQ(screens::boardAreaKind(true, true, false), BoardAreaKind::fresh);
    EXPECT_EQ(screens::boardAreaKind(true, true, true), BoardAreaKind::stale);

    // Built in local time, so the expected "07:05" holds in whatever time zone the test runs.
    const QDateTime local(QDate(2026, 12, 14), QTime(7, 5), Qt::LocalTime);
    const auto at = models::Timestamp::fromDateTime(local);
    EXPECT_EQ(screens::staleLineText(false, std::nullopt), "Showing the last confirmed buttons");
    EXPECT_EQ(screens::staleLineText(false, at), "Showing the last confirmed buttons · 07:05");
    EXPECT_EQ(screens::staleLineText(true, at),
              "This login can't use this practice any more. Showing the last confirmed buttons · 07:05");
}
