#pragma once

// The one shape every setup save loop shares. Scheduling marks edits pending
// and starts a run unless one is under way; a run makes passes while edits are
// pending, each pass writing the whole current state, so edits that arrive
// while a pass waits for the backend cost exactly one more pass however many
// they are. Waiters are released when a run ends, and at tear-down. Counted among
// the user's actions, edits are kept from their click: a pass under way when the
// loop goes still writes what it took, the edits made meanwhile are written from a
// copy taken as setup goes, and edits no pass will write are named.

#include "platform/life_token.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace corvane::screens::setup {

namespace detail {
class SaveGate;
struct Leftover;
}  // namespace detail

struct SaveLoopPolicy {
    // A failed pass with edits pending meanwhile passes again (the board);
    // otherwise a failure ends the run and those edits wait for the next edit.
    bool passAgainAfterFailure = false;
};

class SaveLoop final : public QObject {
    Q_OBJECT

public:
    enum class PassResult {
        written,         // the backend took the write
        failed,          // refused or not sent: the edits stay, the next edit writes them again
        refused,         // not written on purpose (a rule refused it): pending edits are dropped
        nothingToWrite,  // nothing to write: the run ends quietly
        cutShort,        // the rest of the pass needed its screen, which went
    };
    // A pass writes with the pass of the action that counts the edits it covers.
    using Pass = std::function<QCoro::Task<PassResult>(services::ActionPass action)>;

    using Policy = SaveLoopPolicy;

    // The pass must copy what it needs before its first wait and check its
    // owner is alive after every wait; the loop keeps a copy of it for each run.
    explicit SaveLoop(Pass pass, Policy policy = {}, QObject* parent = nullptr);
    ~SaveLoop() override;

    // Marks edits pending and starts a run when idle; false (nothing marked) while
    // the loop is off.
    bool schedule();
    // A pass made from a copy of what the next pass would write, taken now: it
    // touches nothing of the screen, so it can still run once setup has gone.
    void setPassFromCopy(std::function<Pass()> take) { _takeCopy = std::move(take); }
    // Setup goes (the owner still whole): with a pass under way and edits pending (or
    // a pass the going may cut short), a copy is taken for the run to write once its
    // pass ends, counted the same. Without one, pending edits are named as the loop goes.
    void screenGoes();
    // While the copy is taken: how the log names what it writes, when that differs
    // from what() (a rule that will refuse it says why).
    void nameCopy(QString what);

    // Off while what the loop writes could not be read: writing then would put
    // defaults over the account's data.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Held (while an apply writes the same data), edits are marked pending and
    // wait; the release starts a run for them, so they land after the apply.
    void setHeld(bool held);
    bool isHeld() const { return _held; }

    bool isRunning() const { return _running; }
    bool isPending() const { return _pending; }
    // Neither running nor pending.
    bool isQuiet() const { return !_running && !_pending; }
    // Saves scheduled since the loop was made; only grows.
    int generation() const { return _generation; }
    // Passes made since the loop was made.
    int passes() const { return _passes; }
    // Whether the last run ended well; true before any run.
    bool lastRunOk() const { return _lastRunOk; }

    // Counts the edits among the user's actions from the one that starts them until
    // they are written, or names them once when they are not.
    void countWith(services::UserActions& actions) {
        countWith([&actions](QString what) { return actions.start(std::move(what)); });
    }
    // The same through what starts them. A loop counted by nothing writes nothing.
    void countWith(std::function<services::UserAction(QString what)> start) { _start = std::move(start); }

    // What the loop writes, as the log names it ("Room states"); a pass may say
    // which of its steps runs now.
    void setWhat(QString what);
    const QString& what() const { return _what; }

    // Completes at once when quiet; otherwise when the next run ends (or at
    // tear-down). Edits left pending by a failed run wait for the next edit's run.
    QCoro::Task<void> whenSettled();
    // Completes at once when no run is under way; otherwise when it ends (or at tear-down).
    QCoro::Task<void> whenRunEnds();
    // Releases every waiter now.
    void releaseWaiters();

signals:
    void runningChanged(bool running);
    void runEnded(bool ok);

private:
    QCoro::Task<void> _drain();
    using Ticket = std::shared_ptr<services::UserAction>;
    // Ends the count of the edits a run covered, by how it ended.
    static void _settleCount(const Ticket& counted, PassResult result);
    static QCoro::Task<void> _wait(std::shared_ptr<detail::SaveGate> gate);
    // The run's end once the loop went: the copy taken as setup went is written
    // when the passes' rules would have passed again, then the count ends.
    static QCoro::Task<void> _finishWithout(std::shared_ptr<detail::Leftover> leftover, Ticket counted,
                                            PassResult result, Policy policy);

    Pass _pass;
    std::function<Pass()> _takeCopy;
    Policy _policy;
    QString _what;
    bool _enabled = true;
    bool _held = false;
    bool _running = false;
    bool _pending = false;
    bool _lastRunOk = true;
    int _generation = 0;
    int _passes = 0;
    std::function<services::UserAction(QString what)> _start;
    // The edits not written yet, shared with the run that writes them: it outlives the loop.
    Ticket _counted;
    std::shared_ptr<detail::SaveGate> _settle;
    std::shared_ptr<detail::SaveGate> _runEnd;
    // The copy handed to the run under way as setup goes; shared with that run.
    std::shared_ptr<detail::Leftover> _leftover;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
