#include "platform/audio/pulse_connection.h"

#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

namespace corvane::platform {

PulseConnection::Lock::Lock(const PulseConnection& connection) : _loop(connection._loop) {
    if (_loop) pa_threaded_mainloop_lock(_loop);
}

PulseConnection::Lock::~Lock() {
    if (_loop) pa_threaded_mainloop_unlock(_loop);
}

PulseConnection::PulseConnection(QObject* parent) : QObject(parent) {}

PulseConnection::~PulseConnection() {
    if (!_loop) return;
    {
        // The context goes under the lock: its sockets and timers leave the loop while the
        // loop thread cannot look at them.
        const Lock lock(*this);
        _dropContext();
    }
    pa_threaded_mainloop_stop(_loop);
    pa_threaded_mainloop_free(_loop);
}

std::chrono::milliseconds PulseConnection::connectingFor() const {
    if (_state != State::connecting || !_connecting.isValid()) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(_connecting.elapsed());
}

void PulseConnection::connectToServer() {
    if (_state == State::connecting || _state == State::ready) return;
    _state = State::connecting;
    _error.clear();
    _connecting.start();
    if (!_loop) {
        _loop = pa_threaded_mainloop_new();
        if (!_loop || pa_threaded_mainloop_start(_loop) < 0) {
            if (_loop) pa_threaded_mainloop_free(_loop);
            _loop = nullptr;
            _post(++_attempt, State::failed, QStringLiteral("the sound server's loop could not start"));
            return;
        }
    }
    const Lock lock(*this);
    _dropContext();
    // Under the lock: the loop thread reads it in the context's callbacks.
    const int attempt = ++_attempt;
    _context = pa_context_new(pa_threaded_mainloop_get_api(_loop), "Corvane");
    if (!_context) {
        _post(attempt, State::failed, QStringLiteral("no sound server context"));
        return;
    }
    pa_context_set_state_callback(_context, &PulseConnection::_onContextState, this);
    // Never starts a sound server of its own: one that is not there is missing.
    if (pa_context_connect(_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        _post(attempt, State::failed, QString::fromUtf8(pa_strerror(pa_context_errno(_context))));
}

void PulseConnection::_dropContext() {
    if (!_context) return;
    pa_context_set_state_callback(_context, nullptr, nullptr);
    pa_context_disconnect(_context);
    pa_context_unref(_context);
    _context = nullptr;
}

void PulseConnection::_onContextState(pa_context* context, void* self) {
    // On the loop thread (or in connectToServer), under the lock.
    auto* connection = static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: connection->_post(connection->_attempt, State::ready, {}); break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            connection->_post(connection->_attempt, State::failed,
                              QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            break;
        default: break;
    }
}

void PulseConnection::_post(int attempt, State state, const QString& error) {
    // Under the lock: the destructor takes it before it goes, and a posted call to an object
    // that went is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, attempt, state, error] {
            if (attempt != _attempt || _state == state) return;
            _state = state;
            _error = error;
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

}  // namespace corvane::platform
