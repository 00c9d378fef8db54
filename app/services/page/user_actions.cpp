#include "services/page/user_actions.h"

namespace corvane::services {

QCoro::Task<bool> UserActions::run(QString name, QCoro::Task<bool> work) {
    // The work ran only to its first wait when made, with no event since: counted from its click.
    Ticket counted = start(std::move(name));
    const bool done = co_await finish(std::move(counted), std::move(work));
    co_return done;
}

QCoro::Task<bool> UserActions::finish(Ticket counted, QCoro::Task<bool> work) {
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
