#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>

namespace corvane::platform {

// Work a screen starts as it goes that must still run to its end while what it
// reads lives on (the session's disposal with its last activity upload, the local
// network's close). The run's owner keeps the stores until this work settled.
class LastWork final : public QObject {
    Q_OBJECT

public:
    explicit LastWork(QObject* parent = nullptr) : QObject(parent) {}

    // Starts the work; nobody waits for its result. A failure goes to the debug log.
    void start(QCoro::Task<void> task, QString what);
    int running() const { return _running; }
    // Runs the event loop until every work started has ended, at most `bound`.
    // True when none is left running.
    bool settle(std::chrono::milliseconds bound);

signals:
    void settled();

private:
    void _ended();

    int _running = 0;
};

}  // namespace corvane::platform
