// The corvane-backend program as scripts/run starts it: its warning reaches stderr
// at once, it records no requests, and a stop by signal keeps the last changes.

#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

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
    process.start(program,
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"), statePath,
                   QStringLiteral("--seed"), QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json")});
    ASSERT_TRUE(process.waitForStarted(corvane::testing::kSpyWaitMs));

    QByteArray out;
    ASSERT_TRUE(
        waitForOutput(process, QProcess::StandardOutput, out, [](const QByteArray& s) { return s.contains('\n'); }));
    const auto match = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(out));
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:") + match.captured(1);

    // The warning is there while the program runs, not only once it ends.
    QByteArray err;
    EXPECT_TRUE(waitForOutput(process, QProcess::StandardError, err, [](const QByteArray& s) {
        return s.contains("random secret");
    })) << err.toStdString();

    // Requests leave nothing behind: 4 bodies of 8 MiB, kept, would be twice the bound.
    Http http(base);
    const qint64 before = residentBytesOf(process.processId());
    const QByteArray big(8 * kProgramMiB, 'x');
    for (int i = 0; i < 4; ++i) EXPECT_EQ(http.send("POST", QStringLiteral("/nowhere"), big).status, 404);
    EXPECT_LT(residentBytesOf(process.processId()) - before, 16 * kProgramMiB);

    // A page, then a kill right after its answer: the state file has it.
    const auto login = http.postJson(
        QStringLiteral("/v1/login"),
        Json{{"email", "owner@sample-office.test"}, {"password", "sample-owner-pass"}, {"refreshable", false}});
    ASSERT_EQ(login.status, 200);
    const QString token = textOf(*login.json(), "accessToken");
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

}  // namespace
}  // namespace corvane::backend::testing
