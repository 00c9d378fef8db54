#pragma once

// A freedesktop ScreenSaver service on its own connection to the test's session
// bus, under a bus name of its own so parallel test processes never share it.
// Hands out cookies, records inhibitions, and can refuse them.

#include <QDBusContext>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

namespace corvane::testing {

class FakeScreenSaver final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    FakeScreenSaver();
    ~FakeScreenSaver() override;

    // Joins the session bus; false (with the reason) when there is none.
    bool start(QString* reason = nullptr);
    const QString& serviceName() const { return _serviceName; }

    // Cookie -> the application that holds it.
    const QMap<uint, QString>& inhibitions() const { return _inhibitions; }
    int inhibitCalls() const { return _inhibitCalls; }
    int unInhibitCalls() const { return _unInhibitCalls; }
    // Inhibit answers with an error.
    bool refuse = false;

public slots:
    uint Inhibit(const QString& applicationName, const QString& reason);
    void UnInhibit(uint cookie);

private:
    QString _connectionName;
    QString _serviceName;
    bool _started = false;
    uint _nextCookie = 41;
    QMap<uint, QString> _inhibitions;
    int _inhibitCalls = 0;
    int _unInhibitCalls = 0;
};

}  // namespace corvane::testing
