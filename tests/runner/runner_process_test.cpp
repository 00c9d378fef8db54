// Starts the real runner binary and watches it live and end.

#include "support/runner_process.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(RunnerProcess, ShowsItsWindowStaysUpAndEndsWhenTheWindowCloses) {
    QProcess runner;
    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(corvane::testing::startRunnerToFirstFrame(
        runner, QDir(QStringLiteral(CORVANE_BIN_DIR)).filePath(QStringLiteral("corvane")), output));
    EXPECT_FALSE(output.contains("could not load")) << output.toStdString();
    EXPECT_EQ(runner.state(), QProcess::Running);

    // Closing the window (as the session does on logout) ends the process cleanly.
    runner.terminate();
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAll().toStdString();
}
