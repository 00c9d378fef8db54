#pragma once

// Whole-plan writes, one at a time and in order. Every edit of the plan is sent
// as the whole new plan; two writes in flight at once could land in either
// order (a retry makes that likely), so an older plan could win. Here at most
// one write is under way; plans asked for meanwhile wait, and only the newest
// waiting plan is written next: it already holds every earlier edit. Each
// caller is told the outcome of the write that carried its plan (a replaced
// plan shares the outcome of the newer one that carried its edit).

#include "models/floor/floor_plan.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

namespace detail {
class PlanWriteSignal final : public QObject {
    Q_OBJECT
signals:
    void landed();
};
}  // namespace detail

class FloorPlanSaver {
public:
    // `write` stores one plan, for the action whose pass it is given, and answers whether
    // it was stored; an exception counts as false.
    using Write = std::function<QCoro::Task<bool>(ActionPass pass, models::FloorPlan plan)>;

    explicit FloorPlanSaver(Write write);
    ~FloorPlanSaver();
    FloorPlanSaver(const FloorPlanSaver&) = delete;
    FloorPlanSaver& operator=(const FloorPlanSaver&) = delete;

    // Stores `plan`, for the action whose pass it is, after the write under way, if any;
    // answers whether the write that carried it succeeded. The writes go on when the saver
    // goes away. A write carries the newest plan with its action's pass: the older plans'
    // actions wait for it, counted.
    QCoro::Task<bool> save(ActionPass pass, models::FloorPlan plan);

    bool writing() const;

    // Taken when a read of the account's plan begins.
    struct ReadMark {
        int asked = 0;
        bool busy = false;
    };
    ReadMark markRead() const;
    // Whether a save ended after the read marked began (one was under way then, or
    // has been asked for since): the read's answer may be older than what was saved.
    bool savedSince(ReadMark mark) const;
    // How many writes have started (for tests and diagnostics).
    int writesStarted() const;

private:
    struct Batch;
    struct State;
    static QCoro::Task<void> _run(std::shared_ptr<State> state);
    static QCoro::Task<bool> _wait(std::shared_ptr<Batch> batch);

    std::shared_ptr<State> _state;
};

}  // namespace corvane::services
