/*
 * Pins which lines a connection diagnostic log keeps and how it stores them. Each line handed to
 * offer() is counted, then put to a filter, by default retainConnectionDiagnostics(), and a line
 * that passes is stamped with the log's clock. The entries are read back newest first and are
 * bounded, while the two counters keep counting past that bound. Clock and filter are both
 * constructor arguments, so a test can fix the time or swap the rule.
 */
#include "services/app/diagnostic_log.h"

#include <gtest/gtest.h>

using namespace corvane::services;

namespace {

TEST(RetainConnectionDiagnostics, KeepsOnlyExactPrefixesWithoutQuotes) {
    struct Row {
        const char* line;
        bool kept;
    };
    // Rows come in near pairs that show how strict a prefix is: case counts, a leading blank
    // spoils the match, and closing punctuation or a blank belongs to the prefix. So
    // "RegisterDevice ok" stays while the bare "RegisterDevice" goes, and a double quote drops a
    // line whose prefix is right.
    const Row rows[] = {
        {"Connecting to https://api.example/messagehub", true},
        {"connecting to https://api.example/messagehub", false},
        {"CONNECTED (abc)", true},
        {"CONNECTED (\"abc\")", false},
        {"CONNECT FAILED: timeout", true},
        {"onclose: gone", true},
        {"onclose gone", false},
        {"onreconnecting: 1", true},
        {"onreconnected: x", true},
        {"Disconnected.", true},
        {"Disconnected", false},
        {"Session token EXPIRED", true},
        {"NotifyConnectionCreated x", true},
        {"NotifyDeviceChanged", true},
        {"NotifyDeviceSignedIn", true},
        {"RegisterDevice ok", true},
        {"RegisterDevice", false},
        {"SignInDevice ok", true},
        {"Device registration done", true},
        {"Device already registered", true},
        {"telemetry sent", true},
        {"telemetry", false},
        {"reconnect re-seed", true},
        {"channelItems skipped", true},
        {"querySignalList skipped", true},
        {"mainLayout loaded", true},
        {"emergencyLayout none", true},
        {"layoutForChannel c1", true},
        {"Loaded 4 layouts", true},
        {"Ack skipped: x", true},
        {"Acknowledging signal s1", true},
        {"Ack POST 200", true},
        {" Ack POST 200", false},
        {"[QueryService] failed", false},
        {"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(retainConnectionDiagnostics(QString::fromUtf8(row.line)), row.kept) << row.line;
    }
}

TEST(DiagnosticLog, ANewLogIsEmpty) {
    DiagnosticLog log;
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(log.offered(), 0);
    EXPECT_EQ(log.accepted(), 0);
}

TEST(DiagnosticLog, CountsEveryLineButKeepsOnlyAcceptedOnesStamped) {
    // The 89 milliseconds check that the text form pads to three digits, ".089".
    const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    DiagnosticLog log([&] { return stamp; });
    // This line has an accepted prefix and is refused for its quotes alone; with the next one
    // refused too, three offers leave one entry.
    log.offer(QStringLiteral("CONNECTED (x) \"quoted\""));
    log.offer(QStringLiteral("something else"));
    log.offer(QStringLiteral("Disconnected."));
    EXPECT_EQ(log.offered(), 3);
    EXPECT_EQ(log.accepted(), 1);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().first().time, stamp);
    EXPECT_EQ(log.entries().first().toString(), QStringLiteral("2026-03-04T05:06:07.089 Disconnected."));
}

TEST(DiagnosticLog, KeepsThe300NewestNewestFirst) {
    DiagnosticLog log;
    // One line more than the log holds: "Loaded 0" falls out, leaving 300 down to 1, yet
    // accepted() still says 301.
    for (int i = 0; i < 301; ++i) log.offer(QStringLiteral("Loaded %1").arg(i));
    EXPECT_EQ(log.accepted(), 301);
    EXPECT_EQ(log.offered(), 301);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), DiagnosticLog::kCapacity);
    EXPECT_EQ(entries.first().text, QStringLiteral("Loaded 300"));
    EXPECT_EQ(entries.last().text, QStringLiteral("Loaded 1"));
}

TEST(DiagnosticLog, TakesItsOwnFilter) {
    // A filter passed in replaces the default instead of adding to it: "Loaded 1" would pass the
    // default and is refused here.
    DiagnosticLog log({}, [](const QString& line) { return line.startsWith(u'k'); });
    log.offer(QStringLiteral("keep"));
    log.offer(QStringLiteral("Loaded 1"));
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().first().text, QStringLiteral("keep"));
}

}  // namespace
