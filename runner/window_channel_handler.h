#pragma once

#include "panel_window.h"

#include <corvane/engine_host.h>

#include <functional>

namespace corvane::runner {

// Serves "corvane/window". Holds the window weakly: the lookup answers null once
// the window is gone, and the call is then answered with null and does nothing.
class WindowChannelHandler final : public engine::MethodChannel {
public:
    using WindowLookup = std::function<PanelWindow*()>;

    explicit WindowChannelHandler(WindowLookup window);

    void invokeMethod(const QString& method, const QVariant& arguments, engine::MethodReply reply) override;

    // Only a map holding "onTop" as a real boolean true counts as true.
    static bool readOnTop(const QVariant& arguments);

private:
    WindowLookup _window;
};

}  // namespace corvane::runner
