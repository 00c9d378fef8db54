/*
 * Runs a dbus-daemon child process and hands out connections to it. start() reads the address that
 * the daemon prints on standard output, and connect() uses it, so start() has to succeed first.
 * The connection names are kept so that the destructor can drop them before it kills the daemon.
 */
#include "support/private_session_bus.h"

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace corvane::testing {

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : std::as_const(_connections)) QDBusConnection::disconnectFromBus(name);
    if (_daemon.state() != QProcess::NotRunning) {
        _daemon.kill();
        _daemon.waitForFinished(5000);
    }
}

bool PrivateSessionBus::start(QString* reason) {
    const auto fail = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) return fail(QStringLiteral("dbus-daemon is not installed"));
    // Its complaints (such as a file limit it may not raise) are only shown when it fails.
    _daemon.setProcessChannelMode(QProcess::SeparateChannels);
    _daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                            QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:tmpdir=/tmp")});
    if (!_daemon.waitForStarted(kSpyWaitMs)) return fail(QStringLiteral("dbus-daemon did not start"));
    // A read may bring only part of the line. A daemon that exits or stays silent for kSpyWaitMs
    // ends the wait, and its standard error goes into the reason.
    while (!_daemon.canReadLine())
        if (!_daemon.waitForReadyRead(kSpyWaitMs))
            return fail(QStringLiteral("dbus-daemon gave no address: ") +
                        QString::fromUtf8(_daemon.readAllStandardError()).trimmed());
    _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    if (_address.isEmpty()) return fail(QStringLiteral("dbus-daemon gave an empty address"));
    return true;
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
    static int counter = 0;
    // connectToBus hands back the existing connection for a name already in use; the counter turns
    // two calls with "a" in process 100 into "a-100-1" and "a-100-2".
    const QString unique = QStringLiteral("%1-%2-%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++counter);
    _connections.append(unique);
    return QDBusConnection::connectToBus(_address, unique);
}

}  // namespace corvane::testing
