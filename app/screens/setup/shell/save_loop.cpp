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

}  // namespace detail

using detail::SaveGate;

SaveLoop::SaveLoop(Pass pass, Policy policy, QObject* parent)
    : QObject(parent), _pass(std::move(pass)), _policy(policy) {}

SaveLoop::~SaveLoop() { releaseWaiters(); }

bool SaveLoop::schedule() {
    if (!_enabled) return false;
    ++_generation;
    _pending = true;
    if (!_held) platform::startUnawaited(_drain(), QStringLiteral("save loop: _drain"));
    return true;
}

void SaveLoop::setEnabled(bool enabled) { _enabled = enabled; }

void SaveLoop::setHeld(bool held) {
    if (std::exchange(_held, held) == held || held || !_pending) return;
    platform::startUnawaited(_drain(), QStringLiteral("save loop: _drain"));
}

QString SaveLoop::unfinished() const {
    if (_running)
        return _what + (_pending ? QStringLiteral(" (a write under way, newer edits waiting)")
                                 : QStringLiteral(" (a write under way)"));
    if (_pending && _held) return _what + QStringLiteral(" (edits waiting for an apply to end)");
    if (_pending && _enabled) return _what + QStringLiteral(" (edits a failed write left unsaved)");
    return {};
}

QCoro::Task<void> SaveLoop::_drain() {
    if (_running || !_pending) co_return;
    const platform::LifeWatch life = _life.watch();
    const Pass pass = _pass;  // this run's own copy: the loop may go while it waits
    _running = true;
    emit runningChanged(true);
    bool ok = true;
    // Held meanwhile: the edits that came since wait for the release.
    while (_pending && !_held) {
        _pending = false;
        ++_passes;
        PassResult result = PassResult::failed;
        try {
            result = co_await pass();
        } catch (...) {
            qCDebug(lcSaveLoop).noquote()
                << QStringLiteral("save pass failed: ") + platform::exceptionText(std::current_exception());
        }
        if (!life.alive()) co_return;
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
    emit runningChanged(false);
    emit runEnded(ok);
    if (!life.alive()) co_return;
    releaseWaiters();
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
