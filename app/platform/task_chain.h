#pragma once

#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <utility>

namespace corvane::platform {

// A chain of steps that run strictly one after another, in the order they
// asked for their turn. A step holds its turn through a Turn and gives it up
// when the Turn goes, also when the step fails. A Turn may outlive its chain
// (the owner went while the step waited): it then gives up nothing.
class TaskChain final : public QObject {
    Q_OBJECT

public:
    // Held in a named local for the whole step: `co_await chain.enter();` alone would let
    // the turn go at once and run the step outside the chain.
    class [[nodiscard]] Turn {
    public:
        Turn(Turn&& other) noexcept : _chain(std::exchange(other._chain, nullptr)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn();
        // False once its chain is gone: the owner went while the step waited.
        bool held() const { return !_chain.isNull(); }

    private:
        friend class TaskChain;
        explicit Turn(TaskChain* chain) : _chain(chain) {}
        QPointer<TaskChain> _chain;
    };

    explicit TaskChain(QObject* parent = nullptr) : QObject(parent) {}
    ~TaskChain() override { _life.end(); }

    // When a step may start on an idle chain.
    enum class Start {
        // At once, in the caller's stack.
        now,
        // After the caller's turn of the event loop, so that requests made in the
        // same turn have all queued before the first one runs.
        nextTurn,
    };

    // Completes once every step that asked before has finished.
    QCoro::Task<Turn> enter(Start start = Start::now);
    // Completes once every step queued so far has finished.
    QCoro::Task<void> drained();
    bool idle() const { return _serving == _next; }

signals:
    void advanced();

private:
    void _leave();

    quint64 _next = 0;
    quint64 _serving = 0;
    LifeToken _life;
};

}  // namespace corvane::platform
