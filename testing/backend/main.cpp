// corvane-backend: the local stand-in for the cloud backend, for running the
// application on one machine. See README.md beside this file.

#include "backend/local_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <memory>

using corvane::backend::BackendSettings;
using corvane::backend::LocalBackend;

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnTerminationSignals() {
    if (::pipe(signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

// --hold-requests: every request waits until a line of standard input lets it go, as a slow
// backend answers late; a script quitting the application at each moment of its start drives it.
// "release" takes up what is held, "release one" the oldest, "hold off" and "hold on" switch the holding; each request
// held, each release and each switch is told on standard output ("held: GET /v1/account").
void holdRequestsByStandardInput(LocalBackend& backend) {
    const auto hold = [&backend](bool on) {
        if (on)
            backend.setRouteRule(QStringLiteral("*"), corvane::backend::RouteRule::holdRequest());
        else
            backend.clearRouteRules();
    };
    hold(true);
    QObject::connect(&backend, &LocalBackend::requestHeld, &backend, [&backend] {
        QTextStream(stdout) << "held: " << backend.heldRequestNames().constLast() << Qt::endl;
    });
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &backend);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &backend, [&backend, input, pending, hold] {
        char bytes[256];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) {
            // Nothing more will come: what is held is let go and the backend answers as usual.
            input->setEnabled(false);
            hold(false);
            backend.releaseHeldRequests();
            return;
        }
        pending->append(bytes, got);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray line = pending->left(end).trimmed();
            pending->remove(0, end + 1);
            if (line == "hold on" || line == "hold off") {
                hold(line == "hold on");
                QTextStream(stdout) << "holding: " << (line == "hold on" ? "on" : "off") << Qt::endl;
            } else if (line == "release" || line == "release one") {
                const int held = line == "release" ? backend.heldRequests() : std::min(backend.heldRequests(), 1);
                const int taken = backend.releaseHeldRequests(held);
                QTextStream(stdout) << "released " << held << " held, " << taken << " taken up" << Qt::endl;
            } else if (!line.isEmpty()) {
                QTextStream(stderr) << "corvane-backend: unknown line on standard input: " << line << Qt::endl;
            }
        }
    });
}

// Every hub link and HTTP connection takes a descriptor: the soft limit (often 1,024) is raised
// to what the system allows this process.
void raiseOpenFileLimit() {
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    raiseOpenFileLimit();
    // Bodies and answers of a megabyte or more get memory of their own, given back to the system
    // when they are let go (the allocator's moving threshold would otherwise keep them).
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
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
    const QCommandLineOption record(
        QStringLiteral("record"), QStringLiteral("Keep the latest requests (without bodies) in memory, as tests do."));
    const QCommandLineOption holdRequests(
        QStringLiteral("hold-requests"),
        QStringLiteral("Hold every request until a line of standard input lets it go (\"release\", \"release "
                       "one\"; \"hold off\", \"hold on\"); each held request is told on standard output."));
    parser.addOptions({port, host, seed, state, secret, password, ttl, base, record, holdRequests});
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
    // Nobody reads the recorder of a program left running: it records only when told to.
    settings.recordRequests = parser.isSet(record);

    LocalBackend backend(settings);
    QString error;
    if (!backend.loadSeedFile(parser.value(seed), &error) || !backend.start(&error)) {
        err << "corvane-backend: " << error << '\n';
        return 1;
    }
    if (settings.tokenSecret.isEmpty())
        err << "corvane-backend: tokens are signed with a random secret; they end with this run" << Qt::endl;
    QTextStream(stdout) << "corvane-backend listening on " << backend.baseUrl() << " port " << backend.port()
                        << Qt::endl;
    if (parser.isSet(holdRequests)) holdRequestsByStandardInput(backend);
    // A stop by signal ends the event loop, so the last changes reach the state file.
    quitOnTerminationSignals();
    return app.exec();
}
