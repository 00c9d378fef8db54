#pragma once

// A D-Bus daemon of the test's own: tests reach a real session bus without the
// desktop's, and parallel test processes never meet on it.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace corvane::testing {

class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Starts the daemon; false (with the reason) when it cannot run here.
    bool start(QString* reason = nullptr);
    const QString& address() const { return _address; }
    // A connection to this bus under its own name; closed with the bus.
    QDBusConnection connect(const QString& name);

private:
    QProcess _daemon;
    QString _address;
    QStringList _connections;
};

}  // namespace corvane::testing
