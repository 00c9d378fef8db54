#include "platform/task_chain.h"

#include <QCoroSignal>

namespace corvane::platform {

TaskChain::Turn::~Turn() {
    if (_chain) _chain->leave();
}

QCoro::Task<TaskChain::Turn> TaskChain::enter() {
    const quint64 ticket = _next++;
    while (_serving != ticket) co_await qCoro(this, &TaskChain::advanced);
    co_return Turn(this);
}

QCoro::Task<void> TaskChain::drained() {
    const quint64 target = _next;
    while (_serving < target) co_await qCoro(this, &TaskChain::advanced);
}

void TaskChain::leave() {
    ++_serving;
    emit advanced();
}

}  // namespace corvane::platform
