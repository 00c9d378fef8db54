// corvane-backend: the local stand-in for the cloud backend, for running the
// application on one machine. See README.md beside this file.

#include "backend/local_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using corvane::backend::BackendSettings;
using corvane::backend::LocalBackend;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local backend for Corvane: hub, commands, queries, account service."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 for any free port."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed file (JSON)."), QStringLiteral("file"),
                                  QStringLiteral(CORVANE_BACKEND_DEFAULT_SEED));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Keep the state in this JSON file (written atomically)."),
                                   QStringLiteral("file"));
    const QCommandLineOption secret(
        QStringLiteral("token-secret"),
        QStringLiteral("Secret that signs access tokens (else $CORVANE_BACKEND_TOKEN_SECRET, "
                       "else random per run)."),
        QStringLiteral("text"));
    const QCommandLineOption password(
        QStringLiteral("password"),
        QStringLiteral("Password of every login (else $CORVANE_BACKEND_PASSWORD, else the "
                       "seed's demonstration values)."),
        QStringLiteral("text"));
    const QCommandLineOption ttl(QStringLiteral("token-ttl"), QStringLiteral("Access token lifetime in seconds."),
                                 QStringLiteral("seconds"), QStringLiteral("604800"));
    const QCommandLineOption base(QStringLiteral("public-base"),
                                  QStringLiteral("Base address the clients use (default http://host:port)."),
                                  QStringLiteral("url"));
    parser.addOptions({port, host, seed, state, secret, password, ttl, base});
    parser.process(app);

    QTextStream err(stderr);
    BackendSettings settings;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        err << "corvane-backend: --port needs a number from 0 to 65535\n";
        return 2;
    }
    settings.port = static_cast<quint16>(portValue);
    if (!settings.host.setAddress(parser.value(host))) {
        err << "corvane-backend: --host needs an IP address\n";
        return 2;
    }
    settings.accessTokenTtlSeconds = parser.value(ttl).toLongLong(&ok);
    if (!ok || settings.accessTokenTtlSeconds < 1) {
        err << "corvane-backend: --token-ttl needs a positive number of seconds\n";
        return 2;
    }
    settings.statePath = parser.value(state);
    settings.publicBase = parser.value(base);
    settings.tokenSecret =
        parser.isSet(secret) ? parser.value(secret).toUtf8() : qgetenv("CORVANE_BACKEND_TOKEN_SECRET");
    settings.passwordOverride =
        parser.isSet(password) ? parser.value(password) : qEnvironmentVariable("CORVANE_BACKEND_PASSWORD");

    LocalBackend backend(settings);
    QString error;
    if (!backend.loadSeedFile(parser.value(seed), &error) || !backend.start(&error)) {
        err << "corvane-backend: " << error << '\n';
        return 1;
    }
    if (settings.tokenSecret.isEmpty())
        err << "corvane-backend: tokens are signed with a random secret; they end with this run\n";
    QTextStream(stdout) << "corvane-backend listening on " << backend.baseUrl() << " port " << backend.port()
                        << Qt::endl;
    return app.exec();
}
