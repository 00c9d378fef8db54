#pragma once

#include <QCoroTask>

#include <chrono>

namespace corvane::engine {
class MethodChannel;
}

namespace corvane::platform {

// The application's caller of the runner's window channel. Each call is bounded;
// a failure or no answer is logged and otherwise ignored.
class WindowChannelClient {
public:
    static constexpr std::chrono::milliseconds kDefaultBound{2000};

    explicit WindowChannelClient(engine::MethodChannel* channel, std::chrono::milliseconds bound = kDefaultBound);

    // Floats the window on top (or back to normal) and raises it without focus.
    // Completes with true when the runner answered success within the bound.
    QCoro::Task<bool> raiseWithoutFocus(bool onTop);

private:
    engine::MethodChannel* _channel;
    std::chrono::milliseconds _bound;
};

}  // namespace corvane::platform
