#include "screens/setup/shell/save_loop.h"

#include "platform/exception_text.h"
#include "platform/unawaited_task.h"
#include "screens/setup/shell/setup_log.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <utility>

namespace corvane::screens::setup {

namespace detail {

// Wakes the waiters of one settle or one run end; held by them, so it outlives the loop.
class SaveGate final : public QObject {
    Q_OBJECT
public:
    bool open = false;
signals:
    void opened();
};

// What the run under way writes after its pass, once setup went.
struct Leftover {
    SaveLoop::Pass pass;
    // Edits were pending: without them only a pass the going cut short is written again.
    bool edits = false;
    // The copy's own name for the log, when it has one.
    QString what;
};

}  // namespace detail

using detail::Leftover;
using detail::SaveGate;

SaveLoop::SaveLoop(Pass pass, Policy policy, QObject* parent)
    : QObject(parent), _pass(std::move(pass)), _policy(policy) {}

SaveLoop::~SaveLoop() {
    // Edits no pass will write now; a pass under way still ends its own count, and
    // writes the copy it was handed.
    if (_pending && _counted && !(_leftover && _leftover->pass)) _counted->giveUp(services::GiveUpReason::screenWent);
    releaseWaiters();
}

bool SaveLoop::schedule() {
    if (!_enabled) return false;
    ++_generation;
    _pending = true;
    if (_start && (!_counted || !_counted->counted())) _counted = std::make_shared<services::UserAction>(_start(_what));
    if (!_held) platform::startUnawaited(_drain(), QStringLiteral("save loop: _drain"));
    return true;
}

void SaveLoop::screenGoes() {
    // Held, an apply writes the same data: a copy written beside it could cross it.
    if (!_running || _held || !_takeCopy || !_leftover || _leftover->pass) return;
    _leftover->pass = _takeCopy();
    _leftover->edits = _pending;
}

void SaveLoop::nameCopy(QString what) {
    if (_leftover) _leftover->what = std::move(what);
}

void SaveLoop::setEnabled(bool enabled) { _enabled = enabled; }

void SaveLoop::setWhat(QString what) {
    _what = std::move(what);
    if (_counted) _counted->retell(_what);
}

void SaveLoop::_settleCount(const Ticket& counted, PassResult result) {
    if (!counted) return;
    switch (result) {
        case PassResult::failed: counted->giveUp(services::GiveUpReason::refused); break;
        case PassResult::cutShort: counted->giveUp(services::GiveUpReason::screenWent); break;
        // A rule here refused it (shown where the edit was made): nothing was sent.
        case PassResult::refused: counted->giveUp(services::GiveUpReason::declined); break;
        case PassResult::written:
        case PassResult::nothingToWrite: counted->release(); break;
    }
}

void SaveLoop::setHeld(bool held) {
    if (std::exchange(_held, held) == held || held || !_pending) return;
    platform::startUnawaited(_drain(), QStringLiteral("save loop: _drain"));
}

QCoro::Task<void> SaveLoop::_drain() {
    if (_running || !_pending) co_return;
    const platform::LifeWatch life = _life.watch();
    const Pass pass = _pass;  // this run's own copy: the loop may go while it waits
    const Policy policy = _policy;
    // Filled as setup goes; a run that meets no going never reads it.
    const std::shared_ptr<Leftover> leftover = _leftover = std::make_shared<Leftover>();
    _running = true;
    emit runningChanged(true);
    bool ok = true;
    PassResult last = PassResult::nothingToWrite;
    // Held meanwhile: the edits that came since wait for the release.
    while (_pending && !_held) {
        _pending = false;
        ++_passes;
        // The edits this pass writes; those made meanwhile share their count until written.
        const Ticket counted = _counted;
        PassResult result = PassResult::failed;
        try {
            if (counted) result = co_await pass(counted->pass());
        } catch (...) {
            qCDebug(lcSaveLoop).noquote()
                << QStringLiteral("save pass failed: ") + platform::exceptionText(std::current_exception());
        }
        if (!life.alive()) {
            // The loop went while the pass wrote what it took: how that ended, and the
            // copy written after it, end the count.
            co_await _finishWithout(leftover, counted, result, policy);
            co_return;
        }
        last = result;
        if (result == PassResult::nothingToWrite) break;
        if (result == PassResult::refused) {
            _pending = false;
            ok = false;
            break;
        }
        ok = result == PassResult::written;
        if (!ok && !_policy.passAgainAfterFailure) break;
    }
    _running = false;
    _lastRunOk = ok;
    // Edits still waiting (an apply holds them) stay counted for their run.
    if (!_pending || last == PassResult::failed || last == PassResult::cutShort || last == PassResult::refused)
        _settleCount(_counted, last);
    emit runningChanged(false);
    emit runEnded(ok);
    if (!life.alive()) co_return;
    releaseWaiters();
}

QCoro::Task<void> SaveLoop::_finishWithout(std::shared_ptr<Leftover> leftover, Ticket counted, PassResult result,
                                           Policy policy) {
    // The live loop's rules: a refusal drops the edits, a failure ends the run unless
    // the loop passes again; a pass the going cut short is written whole from the copy.
    const bool goesOn = result == PassResult::written || result == PassResult::nothingToWrite ||
                        (result == PassResult::failed && policy.passAgainAfterFailure);
    // A closing session that already named the edits takes no more writes for them.
    const bool stillCounted = !counted || counted->counted();
    if (leftover->pass && stillCounted && ((leftover->edits && goesOn) || result == PassResult::cutShort)) {
        const Pass last = std::exchange(leftover->pass, {});
        if (counted && !leftover->what.isEmpty()) counted->retell(leftover->what);
        result = PassResult::failed;
        try {
            if (counted) result = co_await last(counted->pass());
        } catch (...) {
            qCDebug(lcSaveLoop).noquote()
                << QStringLiteral("save pass failed: ") + platform::exceptionText(std::current_exception());
        }
    }
    _settleCount(counted, result);
}

void SaveLoop::releaseWaiters() {
    for (std::shared_ptr<SaveGate>* slot : {&_settle, &_runEnd}) {
        if (std::shared_ptr<SaveGate> gate = std::exchange(*slot, nullptr)) {
            gate->open = true;
            emit gate->opened();
        }
    }
}

QCoro::Task<void> SaveLoop::_wait(std::shared_ptr<SaveGate> gate) {
    if (!gate->open) co_await qCoro(gate.get(), &SaveGate::opened);
}

QCoro::Task<void> SaveLoop::whenSettled() {
    if (isQuiet()) return []() -> QCoro::Task<void> { co_return; }();
    if (!_settle) _settle = std::make_shared<SaveGate>();
    return _wait(_settle);
}

QCoro::Task<void> SaveLoop::whenRunEnds() {
    if (!_running) return []() -> QCoro::Task<void> { co_return; }();
    if (!_runEnd) _runEnd = std::make_shared<SaveGate>();
    return _wait(_runEnd);
}

}  // namespace corvane::screens::setup

#include "save_loop.moc"
