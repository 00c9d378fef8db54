/*
 * Writes floor plans one at a time and merges requests that arrive during a write. A call to save
 * parks its plan in the shared State, starts _run if idle, and waits on a Batch for the result.
 * With A being written, B then C arriving means C replaces B, and both callers get the result of
 * C's write: three requests, two writes. State has no lock, so calls belong on one thread.
 */
#include "services/floor/floor_plan_saver.h"

#include "platform/unawaited_task.h"
#include "services/floor/floor_log.h"

#include <QCoroSignal>
#include <QLoggingCategory>

namespace corvane::services {

// The callers whose plans one write carries.
struct FloorPlanSaver::Batch {
    bool done = false;
    bool ok = false;
    detail::PlanWriteSignal signal;
};

// Held by shared_ptr so that a running _run can finish its writes after the saver is destroyed.
struct FloorPlanSaver::State {
    Write write;
    bool writing = false;
    int started = 0;
    int asked = 0;
    std::optional<models::FloorPlan> waiting;
    std::optional<ActionPass> waitingPass;
    std::shared_ptr<Batch> waitingBatch;
};

FloorPlanSaver::FloorPlanSaver(Write write) : _state(std::make_shared<State>()) { _state->write = std::move(write); }

FloorPlanSaver::~FloorPlanSaver() = default;

bool FloorPlanSaver::writing() const { return _state->writing; }

int FloorPlanSaver::writesStarted() const { return _state->started; }

FloorPlanSaver::ReadMark FloorPlanSaver::markRead() const { return {_state->asked, _state->writing}; }

// True if a write was under way at the mark or save was called since, so a plan read at that
// moment may be out of date.
bool FloorPlanSaver::savedSince(ReadMark mark) const { return mark.busy || _state->asked != mark.asked; }

QCoro::Task<bool> FloorPlanSaver::save(ActionPass pass, models::FloorPlan plan) {
    ++_state->asked;
    // The newest plan replaces one still waiting; its callers wait for this one.
    if (!_state->waitingBatch) _state->waitingBatch = std::make_shared<Batch>();
    std::shared_ptr<Batch> batch = _state->waitingBatch;
    _state->waiting = std::move(plan);
    _state->waitingPass = std::move(pass);
    // The task starts at once, so writing is true before a second save can look at it.
    if (!_state->writing) platform::startUnawaited(_run(_state), QStringLiteral("floor plan saver: _run"));
    return _wait(std::move(batch));
}

QCoro::Task<void> FloorPlanSaver::_run(std::shared_ptr<State> state) {
    state->writing = true;
    while (state->waiting) {
        models::FloorPlan plan = *state->waiting;
        ActionPass pass = *state->waitingPass;
        // Emptying the waiting slot before the write lets a save made meanwhile open a new batch,
        // which the loop then picks up.
        std::shared_ptr<Batch> batch = std::move(state->waitingBatch);
        state->waiting.reset();
        state->waitingPass.reset();
        state->waitingBatch.reset();
        ++state->started;
        // Stays false when there is no write function or it throws.
        bool ok = false;
        if (state->write) {
            try {
                QCoro::Task<bool> writing = state->write(std::move(pass), plan);
                ok = co_await std::move(writing);
            } catch (const std::exception& e) {
                qCWarning(lcPlanSaver).noquote() << "Floor plan write failed:" << e.what();
            }
        }
        batch->ok = ok;
        // Set before the signal, since a caller arriving later checks done and would wait for a
        // signal already sent.
        batch->done = true;
        emit batch->signal.landed();
    }
    state->writing = false;
}

QCoro::Task<bool> FloorPlanSaver::_wait(std::shared_ptr<Batch> batch) {
    if (!batch->done) {
        auto landed = qCoro(&batch->signal, &detail::PlanWriteSignal::landed);
        co_await landed;
    }
    const bool ok = batch->ok;
    co_return ok;
}

}  // namespace corvane::services
