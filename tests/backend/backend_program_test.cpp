// The corvane-backend program as scripts/run starts it: its warning reaches stderr
// at once, it records no requests, and a stop by signal keeps the last changes.

#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace corvane::backend::testing {
namespace {

constexpr qint64 kProgramMiB = 1024 * 1024;

qint64 residentBytesOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// Reads the process's channel until `test` holds or the bound is up.
bool waitForOutput(QProcess& process, QProcess::ProcessChannel channel, QByteArray& seen,
                   const std::function<bool(const QByteArray&)>& test) {
    process.setReadChannel(channel);
    const QDeadlineTimer deadline(corvane::testing::kWaitBound);
    while (!test(seen) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        if (process.bytesAvailable() == 0) process.waitForReadyRead(100);
        seen += process.readAll();
    }
    return test(seen);
}

// Starts the program on any free port with the sample office; its port, or 0 when it did not say.
quint16 startProgram(QProcess& process, const QStringList& arguments) {
    process.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-backend"),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                              QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json")} +
                      arguments);
    if (!process.waitForStarted(corvane::testing::kSpyWaitMs)) return 0;
    QByteArray out;
    waitForOutput(process, QProcess::StandardOutput, out, [](const QByteArray& s) { return s.contains('\n'); });
    const auto match = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(out));
    EXPECT_TRUE(match.hasMatch()) << out.toStdString();
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
}

TEST(BackendProgram, WarnsAtOnceRecordsNothingAndKeepsItsStateWhenStopped) {
    const QString program = QStringLiteral(CORVANE_BIN_DIR "/corvane-backend");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString statePath = dir.filePath(QStringLiteral("state.json"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CORVANE_BACKEND_TOKEN_SECRET"));
    env.remove(QStringLiteral("CORVANE_BACKEND_PASSWORD"));
    // Under AddressSanitizer freed memory is held back to catch late uses, and would read as growth.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=0"));
    process.setProcessEnvironment(env);
    const quint16 port = startProgram(process, {QStringLiteral("--state"), statePath});
    ASSERT_NE(port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    // The warning is there while the program runs, not only once it ends.
    QByteArray err;
    EXPECT_TRUE(waitForOutput(process, QProcess::StandardError, err, [](const QByteArray& s) {
        return s.contains("random secret");
    })) << err.toStdString();

    Http http(base);
    const auto login = http.postJson(
        QStringLiteral("/v1/login"),
        Json{{"email", "owner@sample-office.test"}, {"password", "sample-owner-pass"}, {"refreshable", false}});
    ASSERT_EQ(login.status, 200);
    const QString token = textOf(*login.json(), "accessToken");

    // Requests leave nothing behind: 4 bodies of 8 MiB (of a caller with a token; one without may
    // send no more than 64 KiB), kept, would be twice the bound.
    const qint64 before = residentBytesOf(process.processId());
    const QByteArray big(8 * kProgramMiB, 'x');
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(http.send("POST", QStringLiteral("/nowhere"), big, {{"Authorization", "Bearer " + token.toLatin1()}})
                      .status,
                  404);
    EXPECT_LT(residentBytesOf(process.processId()) - before, 16 * kProgramMiB);

    // A page, then a kill right after its answer: the state file has it.
    const QString account = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");
    const auto paged = http.postJson(QStringLiteral("/command"),
                                     command({{"MessageName", "BroadcastSignal"},
                                              {"SignalId", "program-page-1"},
                                              {"Message", "Room 1"},
                                              {"ChannelIds", Json::array({"36f675cc-81e7-4ef5-a8e2-5d940ed90475"})}},
                                             account, QStringLiteral("dev")),
                                     token);
    ASSERT_EQ(paged.status, 200) << paged.body.toStdString();
    process.kill();
    ASSERT_TRUE(process.waitForFinished(corvane::testing::kSpyWaitMs));
    QFile state(statePath);
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_TRUE(state.readAll().contains("program-page-1"));
}

qint64 openFileLimitOf(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith("Max open files")) return line.mid(14).simplified().split(' ').first().toLongLong();
    return 0;
}

// Near its descriptor limit the program refuses the newest connection and keeps serving those it
// holds, instead of leaving every newcomer in the queue until something else closes.
TEST(BackendProgram, NearItsDescriptorLimitTheNewestIsRefusedAndThoseHeldAreServed) {
    QProcess process;
    // Soft 24, hard 48: the program raises its own limit to 48, of which its sockets may hold 16
    // (it keeps 64 descriptors free, and never allows fewer than 16 sockets).
    process.setChildProcessModifier([] {
        struct rlimit limit = {24, 48};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    const quint16 port = startProgram(process, {});
    ASSERT_NE(port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    EXPECT_EQ(openFileLimitOf(process.processId()), 48) << "raised to the hard limit at start";

    const QString account = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");
    const auto signIn = [&base](const QString& device) {
        Http http(base);
        const auto r =
            http.postJson(QStringLiteral("/v1/login"), Json{{"email", "owner@sample-office.test"},
                                                            {"password", "sample-owner-pass"},
                                                            {"refreshable", false},
                                                            {"deviceId", toStd(device)},
                                                            {"deviceSecret", toStd(device + QStringLiteral("-key"))}});
        return r.status == 200 ? textOf(*r.json(), "accessToken") : QString();
    };
    // A kept-alive client that got its answer before the descriptors ran out.
    const QString token = signIn(QStringLiteral("front-pc"));
    ASSERT_FALSE(token.isEmpty());
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(kept.waitForConnected(corvane::testing::kSpyWaitMs));
    const auto exchange = [](QTcpSocket& socket, const QByteArray& request) {
        if (!request.isEmpty()) socket.write(request);
        socket.flush();
        QByteArray in;
        corvane::testing::waitUntil([&] {
            in += socket.readAll();
            return in.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        });
        return in.left(12);
    };
    const auto page = [&](int n) {
        return rawPost("/command",
                       command({{"MessageName", "BroadcastSignal"},
                                {"SignalId", toStd(QStringLiteral("fd-page-%1").arg(n))},
                                {"Message", "Room 1"},
                                {"ChannelIds", Json::array({"36f675cc-81e7-4ef5-a8e2-5d940ed90475"})}},
                               account, QStringLiteral("front-pc")),
                       token);
    };
    ASSERT_EQ(exchange(kept, page(0)), QByteArray("HTTP/1.1 200"));

    // Connections that send nothing, more than the descriptors left to sockets: those taken wait
    // for their head (10 s), the rest are refused at once.
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 24; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket->waitForConnected(corvane::testing::kSpyWaitMs));
        flood.push_back(std::move(socket));
    }
    ASSERT_TRUE(corvane::testing::waitUntil([&] {
        return std::any_of(flood.begin(), flood.end(),
                           [](const auto& socket) { return socket->peek(12) == QByteArray("HTTP/1.1 503"); });
    })) << "the newest are refused";
    // A newcomer is answered at once, not left in the queue (it writes nothing, so the close
    // that follows the answer takes nothing of it).
    QTcpSocket newcomer;
    newcomer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(newcomer.waitForConnected(corvane::testing::kSpyWaitMs));
    EXPECT_EQ(exchange(newcomer, QByteArray()), QByteArray("HTTP/1.1 503"));
    // The connections held are served.
    EXPECT_EQ(exchange(kept, page(1)), QByteArray("HTTP/1.1 200"));
    // Once they close, newcomers are taken again.
    flood.clear();
    EXPECT_TRUE(corvane::testing::waitUntil([&] {
        QTcpSocket again;
        again.connectToHost(QHostAddress::LocalHost, port);
        return again.waitForConnected(1000) &&
               exchange(again, "HEAD /messagehub HTTP/1.1\r\nHost: x\r\n\r\n") == QByteArray("HTTP/1.1 200");
    }));
    process.kill();
    process.waitForFinished(corvane::testing::kSpyWaitMs);
}

}  // namespace
}  // namespace corvane::backend::testing
