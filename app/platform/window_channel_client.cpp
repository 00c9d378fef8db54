/*
 * Sends one raise request over the method channel and turns what comes back, or silence, into a
 * bool. The reply callback and the coroutine share a waiter: a reply given during invokeMethod is
 * parked in a field, while a later one is emitted as a signal that the coroutine awaits up to the
 * bound. A success reply gives true; a missing channel, silence, an unimplemented method and an
 * error each log a warning and give false.
 */
#include "platform/window_channel_client.h"

#include "platform/window_log.h"

#include <corvane/engine_host.h>

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QObject>
#include <QVariantMap>

#include <memory>

namespace corvane::platform {
namespace {

// Carries a reply that may come after the caller stopped waiting; the reply
// holds it weakly, so a late answer after the bound goes nowhere.
class ReplyWaiter : public QObject {
    Q_OBJECT
public:
    bool waiting = false;
    std::optional<engine::MethodResult> early;
signals:
    void answered(engine::MethodResult result);
};

}  // namespace

WindowChannelClient::WindowChannelClient(engine::MethodChannel* channel, std::chrono::milliseconds bound)
    : _channel(channel), _bound(bound) {}

QCoro::Task<bool> WindowChannelClient::raiseWithoutFocus(bool onTop) {
    if (!_channel) {
        qCWarning(lcWindow) << "window raise skipped (non-fatal, MissingPluginException): no window channel";
        co_return false;
    }
    // This frame holds the one lasting strong reference, so the waiter dies when the coroutine
    // ends.
    auto waiter = std::make_shared<ReplyWaiter>();
    std::weak_ptr<ReplyWaiter> weak = waiter;
    _channel->invokeMethod(QStringLiteral("raiseWithoutFocus"), QVariantMap{{QStringLiteral("onTop"), onTop}},
                           [weak](const engine::MethodResult& result) {
                               auto w = weak.lock();
                               if (!w) return;
                               // A synchronous answer lands before we wait on the signal.
                               if (!w->waiting)
                                   w->early = result;
                               else
                                   emit w->answered(result);
                           });
    std::optional<engine::MethodResult> result = waiter->early;
    if (!result) {
        // Nothing suspends between reading the early reply and setting this flag, so a reply
        // delivered on this thread takes one path or the other.
        waiter->waiting = true;
        // Gives an empty optional when the bound passes first, which leaves the result unset for
        // the timeout branch.
        auto answered = co_await qCoro(waiter.get(), &ReplyWaiter::answered, _bound);
        if (answered) result = *answered;
    }
    if (!result) {
        qCWarning(lcWindow).noquote()
            << QStringLiteral("window raise skipped (non-fatal, TimeoutException): no answer within %1 ms")
                   .arg(_bound.count());
        co_return false;
    }
    switch (result->kind) {
        case engine::MethodResult::Kind::success: co_return true;
        case engine::MethodResult::Kind::notImplemented:
            qCWarning(lcWindow)
                << "window raise skipped (non-fatal, MissingPluginException): raiseWithoutFocus is not implemented";
            co_return false;
        case engine::MethodResult::Kind::error:
            qCWarning(lcWindow).noquote()
                << QStringLiteral("window raise skipped (non-fatal, PlatformException): %1 %2")
                       .arg(result->code, result->message);
            co_return false;
    }
    co_return false;
}

}  // namespace corvane::platform

#include "window_channel_client.moc"
