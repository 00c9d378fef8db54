#pragma once

// One connection to the sound server (PulseAudio, or PipeWire's PulseAudio service), run on
// Qt's own event loop: libpulse's GLib loop adapter hangs its sockets and timers on the GLib
// main context that Qt's event dispatcher iterates, so every callback runs on this thread and
// nothing needs a lock. Qt 6.4's audio output runs a loop thread of its own and tears its
// connection down without that loop's lock (now and then an abort at exit or after a lost
// server), and tries once to reconnect to a server that went. Here a connection that failed
// is made anew on request (connectToServer), however long the server was gone. News reaches
// the owner as a posted stateChanged, never inside libpulse's own dispatch; nothing here waits
// on the server.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>

struct pa_context;
struct pa_glib_mainloop;

namespace corvane::platform {

class PulseConnection final : public QObject {
    Q_OBJECT

public:
    enum class State { idle, connecting, ready, failed };

    explicit PulseConnection(QObject* parent = nullptr);
    ~PulseConnection() override;
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // As last told.
    State state() const { return _state; }
    // Why it failed, for the log.
    QString error() const { return _error; }
    // How long it has been connecting (a server that never answers).
    std::chrono::milliseconds connectingFor() const;
    // Connects from idle or failed, with a new context; else nothing.
    void connectToServer();
    // While ready; null before.
    pa_context* context() const { return _context; }

signals:
    // Posted; state() and error() tell the news.
    void stateChanged();

private:
    static void _onContextState(pa_context* context, void* self);
    void _post(int attempt, State state, const QString& error);
    void _dropContext();

    pa_glib_mainloop* _loop = nullptr;
    pa_context* _context = nullptr;
    int _attempt = 0;  // which context the posted news is about
    State _state = State::idle;
    QString _error;
    QElapsedTimer _connecting;
};

}  // namespace corvane::platform
