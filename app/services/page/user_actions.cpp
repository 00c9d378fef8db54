#include "services/page/user_actions.h"

namespace corvane::services {

QCoro::Task<bool> UserActions::run(QString name, Work work) {
    // Counted before the work is made: its first read is the action's too.
    UserAction counted = start(std::move(name));
    QCoro::Task<bool> working = work(counted.pass());
    const bool done = co_await finish(std::move(counted), std::move(working));
    co_return done;
}

QCoro::Task<bool> UserActions::finish(UserAction counted, QCoro::Task<bool> work) {
    bool done = false;
    try {
        done = co_await std::move(work);
    } catch (...) {
        // A write that threw was not taken either.
        done = false;
    }
    if (done)
        counted.release();
    else
        counted.giveUp(GiveUpReason::refused);
    co_return done;
}

}  // namespace corvane::services
