/*
 * Drives the looping logic by hand, with no audio backend: the test itself reports starts, stops
 * and ends, then counts the restart requests that come out. Requests arrive later through the
 * event loop, so each count is read only after the loop has run.
 */
#include "platform/audio/sound_loop.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using corvane::platform::SoundLoop;
using corvane::testing::settle;
using corvane::testing::waitForCount;

namespace {

TEST(SoundLoopTest, ALoopingSoundRestartsAtEachEndAndNothingElseDoes) {
    const struct {
        const char* name;
        bool looping;
        bool stopBeforeEnd;
        bool stopAfterEnd;  // between the end and its restart
        bool startAgainAfterEnd;
        // Restart requests expected after a single end.
        int restarts;
    } cases[] = {
        {"looping", true, false, false, false, 1},
        {"played once", false, false, false, false, 0},
        {"stopped on purpose", true, true, false, false, 0},
        {"stopped while the restart is due", true, false, true, false, 0},
        {"another sound started while the restart is due", true, false, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundLoop loop;
        QSignalSpy restarts(&loop, &SoundLoop::restartDue);
        loop.setLooping(c.looping);
        loop.started();
        if (c.stopBeforeEnd) loop.stopped();
        loop.reachedEnd();
        // The restart is never made inside the backend's end notification.
        EXPECT_EQ(restarts.count(), 0);
        // The request is already pending here, so a stop or a new start must cancel it, not merely
        // prevent it.
        if (c.stopAfterEnd) loop.stopped();
        if (c.startAgainAfterEnd) loop.started();
        ASSERT_TRUE(settle());
        EXPECT_EQ(restarts.count(), c.restarts);
        EXPECT_EQ(loop.restarts(), c.restarts);
    }
}

TEST(SoundLoopTest, EveryEndOfALongAlarmRestartsIt) {
    SoundLoop loop;
    QSignalSpy restarts(&loop, &SoundLoop::restartDue);
    loop.setLooping(true);
    loop.started();
    // Waiting for each restart before the next end keeps the pairs apart: ten notifications give
    // five restarts.
    for (int end = 1; end <= 5; ++end) {
        loop.reachedEnd();
        // A second end notification before the restart asks for no second restart.
        loop.reachedEnd();
        ASSERT_TRUE(waitForCount(restarts, end));
    }
    // Gives a surplus restart from the last doubled end time to show up before the final count.
    ASSERT_TRUE(settle());
    EXPECT_EQ(restarts.count(), 5);
    loop.stopped();
    loop.reachedEnd();
    ASSERT_TRUE(settle());
    EXPECT_EQ(restarts.count(), 5);
}

}  // namespace
