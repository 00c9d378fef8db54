#pragma once

#include <QCoroTask>
#include <QPointer>

namespace corvane::screens {

class RoomsScreen;

// Runs a step of the rooms screen only while it is alive; the step is held by the frame.
template <typename Step>
QCoro::Task<void> whenRoomsScreenAlive(QPointer<RoomsScreen> self, Step step) {
    if (!self) co_return;
    co_await step(*self);
}

}  // namespace corvane::screens
