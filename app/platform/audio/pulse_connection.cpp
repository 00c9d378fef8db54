#include "platform/audio/pulse_connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/glib-mainloop.h>

namespace corvane::platform {

namespace {

// libpulse's events reach us only while Qt's loop is GLib's default main context: Qt's GLib
// dispatcher on the program's main thread (not with QT_NO_GLIB, nor on another thread).
bool qtRunsGlibDefaultContext() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib") && QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

PulseConnection::PulseConnection(QObject* parent) : QObject(parent) {}

PulseConnection::~PulseConnection() {
    _dropContext();
    if (_loop) pa_glib_mainloop_free(_loop);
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
    const int attempt = ++_attempt;
    if (!_loop) {
        if (!qtRunsGlibDefaultContext()) {
            _post(attempt, State::failed, QStringLiteral("the event loop does not run GLib's main context"));
            return;
        }
        _loop = pa_glib_mainloop_new(nullptr);
        if (!_loop) {
            _post(attempt, State::failed, QStringLiteral("the sound server's loop could not start"));
            return;
        }
    }
    _dropContext();
    _context = pa_context_new(pa_glib_mainloop_get_api(_loop), "Corvane");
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
    // Told from the next pass of the loop, outside libpulse's dispatch, which the owner may
    // end by dropping this connection; a posted call to an object that went is dropped.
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
