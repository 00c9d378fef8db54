#include "platform/life_token.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using corvane::platform::LifeToken;
using corvane::platform::LifeWatch;

namespace {

// An owner whose destructor resumes pending work before its members go, as a
// service failing its pending requests does.
struct DyingOwner {
    LifeToken life;
    std::function<void()> onDestroy;
    ~DyingOwner() {
        life.end();
        if (onDestroy) onDestroy();
    }
};

}  // namespace

TEST(LifeToken, WatchesOutliveTheOwnerAndSeeItGone) {
    std::optional<LifeWatch> watch;
    LifeWatch copy;
    {
        LifeToken token;
        watch = token.watch();
        copy = *watch;
        EXPECT_TRUE(token.alive());
        EXPECT_TRUE(watch->alive());
        EXPECT_TRUE(copy.alive());
    }
    EXPECT_FALSE(watch->alive());
    EXPECT_FALSE(copy.alive());
}

TEST(LifeToken, EndedEarlyWorkResumedFromTheDestructorSeesTheOwnerGone) {
    auto owner = std::make_unique<DyingOwner>();
    const LifeWatch watch = owner->life.watch();
    std::optional<bool> seenAlive;
    owner->onDestroy = [watch, &seenAlive] { seenAlive = watch.alive(); };
    owner.reset();
    ASSERT_TRUE(seenAlive.has_value());
    EXPECT_FALSE(*seenAlive);
}

TEST(LifeToken, ADefaultWatchWatchesNothing) { EXPECT_FALSE(LifeWatch().alive()); }
