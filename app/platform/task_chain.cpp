#include "platform/task_chain.h"

#include <QCoroSignal>
#include <QCoroTimer>

namespace corvane::platform {

TaskChain::Turn::~Turn() {
    if (_chain) _chain->_leave();
}

QCoro::Task<TaskChain::Turn> TaskChain::enter(Start start) {
    const quint64 ticket = _next++;
    // The ticket is taken first: a later request queues behind this one while it waits.
    if (start == Start::nextTurn) {
        const LifeWatch life = _life.watch();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // The owner went meanwhile: a turn of no chain, which gives up nothing.
        if (!life.alive()) co_return Turn(nullptr);
    }
    while (_serving != ticket) co_await qCoro(this, &TaskChain::advanced);
    co_return Turn(this);
}

QCoro::Task<void> TaskChain::drained() {
    const quint64 target = _next;
    while (_serving < target) co_await qCoro(this, &TaskChain::advanced);
}

void TaskChain::_leave() {
    ++_serving;
    emit advanced();
}

}  // namespace corvane::platform
