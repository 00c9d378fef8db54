// Starts the real runner binary and watches it live and end.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>

TEST(RunnerProcess, ShowsItsWindowStaysUpAndEndsWhenTheWindowCloses) {
    QProcess runner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.runner.info=true"));
    runner.setProcessEnvironment(env);
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(QDir(QStringLiteral(CORVANE_BIN_DIR)).filePath(QStringLiteral("corvane")), {});
    ASSERT_TRUE(runner.waitForStarted(10000));

    // The first painted frame says the library loaded and the window is up.
    QByteArray output;
    QSignalSpy ready(&runner, &QProcess::readyRead);
    while (!output.contains("[Runner] first frame")) {
        ASSERT_TRUE(ready.wait(20000)) << "no first frame; output so far:\n" << output.toStdString();
        output += runner.readAll();
    }
    EXPECT_FALSE(output.contains("could not load")) << output.toStdString();
    EXPECT_EQ(runner.state(), QProcess::Running);

    // Closing the window (as the session does on logout) ends the process cleanly.
    runner.terminate();
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAll().toStdString();
}
