// Planted passes of actions that no longer run, for scripts/check-actions; never built. The
// compiler's typestate check (-Werror=consumed) reads a function only while the file has no
// other error, so they stand alone here, in one function.
#include "services/page/page_service.h"

// The one-line spellings are planted as they stand.
// clang-format off

namespace fixture {

using namespace corvane;

// None once the action ended (released or given up), none of a ticket moved away.
QCoro::Task<void> passesOfEndedActions(services::SignalRPageService& page) {
    services::UserAction ended = page.userActions().start(QStringLiteral("Device name Front desk"));
    ended.release();
    co_await page.channelAdmin().renameDevice(ended.pass(), QStringLiteral("Front desk"));  // caught (consumed)
    services::UserAction given = page.userActions().start(QStringLiteral("Device name Front desk"));
    given.giveUp(services::GiveUpReason::refused);
    co_await page.channelAdmin().renameDevice(given.pass(), QStringLiteral("Front desk"));  // caught (consumed)
    services::UserAction moved = page.userActions().start(QStringLiteral("Device name Front desk"));
    services::UserAction taking = std::move(moved);
    co_await page.channelAdmin().renameDevice(moved.pass(), QStringLiteral("Front desk"));  // caught (consumed)
    taking.release();
}

// The counted forms: a pass while the action runs, of the ticket that holds it now.
QCoro::Task<void> passesWhileRunning(services::SignalRPageService& page) {
    services::UserAction action = page.userActions().start(QStringLiteral("Device name Front desk"));
    co_await page.channelAdmin().renameDevice(action.pass(), QStringLiteral("Front desk"));
    services::UserAction moving = std::move(action);
    co_await page.channelAdmin().renameDevice(moving.pass(), QStringLiteral("Front desk"));
    if (moving.counted()) co_await page.channelAdmin().renameDevice(moving.pass(), QStringLiteral("Front desk"));
    moving.release();
}

}  // namespace fixture
