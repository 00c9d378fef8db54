#pragma once

// One connection to the sound server (PulseAudio, or PipeWire's PulseAudio service), run by
// libpulse's own loop thread. Qt 6.4's audio output tears its connection down without the
// loop's lock, racing that thread (now and then an abort at exit or after a lost server), and
// tries once to reconnect to a server that went. Here every call into libpulse holds the lock,
// the teardown too, and a connection that failed is made anew on request (connectToServer),
// however long the server was gone. What the loop thread learns reaches this thread as a
// posted stateChanged; nothing here waits on the server.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>

struct pa_context;
struct pa_threaded_mainloop;

namespace corvane::platform {

class PulseConnection final : public QObject {
    Q_OBJECT

public:
    enum class State { idle, connecting, ready, failed };

    explicit PulseConnection(QObject* parent = nullptr);
    ~PulseConnection() override;
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Holds the loop's lock; every use of the context and its streams happens under one.
    // Never taken on the loop thread (its callbacks already hold the lock).
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* _loop;
    };

    // As last told on this thread.
    State state() const { return _state; }
    // Why it failed, for the log.
    QString error() const { return _error; }
    // How long it has been connecting (a server that never answers).
    std::chrono::milliseconds connectingFor() const;
    // Connects from idle or failed, with a new context; else nothing.
    void connectToServer();
    // Under a Lock, while ready.
    pa_context* context() const { return _context; }

signals:
    // Posted from the loop thread; state() and error() tell the news.
    void stateChanged();

private:
    static void _onContextState(pa_context* context, void* self);
    void _post(int attempt, State state, const QString& error);
    void _dropContext();

    pa_threaded_mainloop* _loop = nullptr;
    pa_context* _context = nullptr;
    int _attempt = 0;  // which context the posted news is about
    State _state = State::idle;
    QString _error;
    QElapsedTimer _connecting;
};

}  // namespace corvane::platform
