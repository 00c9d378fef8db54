#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

namespace corvane::platform {

// Work a screen starts as it goes that must still run to its end while what it
// reads lives on (the session's disposal with the commands still on their way and
// its last activity upload, the local network's close, a sign-in's or boot's
// services). The run's owner keeps the stores until this work settled. Work that
// needs the screens themselves (setup's writes of what it shows) is settled first,
// while they still live.
class LastWork final : public QObject {
    Q_OBJECT

public:
    explicit LastWork(QObject* parent = nullptr) : QObject(parent) {}

    // Starts the work; nobody waits for its result. A failure goes to the debug log.
    void start(QCoro::Task<void> task, QString what);
    // The same for work that needs the screens: a quit waits for it before they go.
    void startWhileScreensLive(QCoro::Task<void> task, QString what);
    int running() const { return static_cast<int>(_running.size()); }
    // What is still running, by the names it was started with, oldest first.
    QStringList runningNames() const;
    // Runs the event loop until every work started has ended, at most `bound`.
    // True when none is left running.
    bool settle(std::chrono::milliseconds bound);
    // The same for the work that needs the screens only.
    bool settleScreenWork(std::chrono::milliseconds bound);

signals:
    void settled();
    void ended();

private:
    struct Entry {
        QString what;
        bool needsScreens = false;
    };
    void _start(QCoro::Task<void> task, Entry entry);
    void _ended(quint64 id);
    bool _screenWorkRunning() const;
    bool _settleWhile(bool (LastWork::*busy)() const, std::chrono::milliseconds bound);
    bool _anyRunning() const { return !_running.isEmpty(); }

    QMap<quint64, Entry> _running;
    quint64 _next = 0;
};

}  // namespace corvane::platform
