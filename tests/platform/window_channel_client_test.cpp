/*
 * Checks how a window request sent over a method channel becomes a plain true or false. The fake
 * channel records the call and answers according to its mode: at once, later, with an error, or
 * not at all. Only a success gives true; an error, an unimplemented method, silence beyond the
 * time bound and a null channel all give false.
 */
#include "platform/window_channel_client.h"
#include "support/await_task.h"

#include <corvane/engine_host.h>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTimer>
#include <QVariantMap>

using corvane::engine::MethodResult;
using corvane::platform::WindowChannelClient;
using namespace std::chrono_literals;

namespace {

class FakeChannel final : public corvane::engine::MethodChannel {
public:
    enum class Mode { syncSuccess, laterSuccess, error, notImplemented, never };
    Mode mode = Mode::syncSuccess;
    QString lastMethod;
    QVariant lastArgs;
    // Keeps the reply in the "never" mode, so a test can still answer after the client has given
    // up.
    corvane::engine::MethodReply held;

    void invokeMethod(const QString& method, const QVariant& args, corvane::engine::MethodReply reply) override {
        lastMethod = method;
        lastArgs = args;
        switch (mode) {
            case Mode::syncSuccess: reply(MethodResult::success()); break;
            // The reply is copied into the timer's lambda, because the parameter is gone when the
            // timer fires 10 ms later.
            case Mode::laterSuccess: QTimer::singleShot(10, [reply] { reply(MethodResult::success()); }); break;
            case Mode::error: reply(MethodResult::error("E", "broken")); break;
            case Mode::notImplemented: reply(MethodResult::notImplemented()); break;
            case Mode::never: held = reply; break;
        }
    }
};

}  // namespace

TEST(WindowChannelClient, SendsTheFlagAndReadsEveryKindOfAnswer) {
    struct Case {
        FakeChannel::Mode mode;
        bool expected;
    };
    for (const Case c : {Case{FakeChannel::Mode::syncSuccess, true}, Case{FakeChannel::Mode::laterSuccess, true},
                         Case{FakeChannel::Mode::error, false}, Case{FakeChannel::Mode::notImplemented, false},
                         Case{FakeChannel::Mode::never, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        FakeChannel channel;
        channel.mode = c.mode;
        // Only the answer that never comes meets the bound; the others answer well within theirs.
        WindowChannelClient client(&channel, c.mode == FakeChannel::Mode::never ? 50ms : 3 * 20s);
        EXPECT_EQ(corvane::testing::awaitTask(client.raiseWithoutFocus(true)), c.expected);
        EXPECT_EQ(channel.lastMethod, QStringLiteral("raiseWithoutFocus"));
        EXPECT_EQ(channel.lastArgs, QVariant(QVariantMap{{"onTop", true}}));
    }
}

TEST(WindowChannelClient, ALateAnswerAfterTheBoundIsHarmless) {
    FakeChannel channel;
    channel.mode = FakeChannel::Mode::never;
    {
        // The inner scope destroys the client after its 10 ms bound has passed, so the held reply
        // outlives both the wait and the client.
        WindowChannelClient client(&channel, 10ms);
        EXPECT_FALSE(corvane::testing::awaitTask(client.raiseWithoutFocus(false)));
    }
    // Stops the test if no reply was stored, since calling an empty one below would be an error of
    // the test itself.
    ASSERT_TRUE(channel.held);
    channel.held(MethodResult::success());  // the waiter is gone; nothing may crash
}

TEST(WindowChannelClient, NoChannelIsAFailureNotACrash) {
    WindowChannelClient client(nullptr);
    EXPECT_FALSE(corvane::testing::awaitTask(client.raiseWithoutFocus(true)));
}
