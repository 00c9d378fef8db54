#pragma once

// Starts a runner program and waits until it has painted its first frame.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QSignalSpy>

namespace corvane::testing {

// Off screen, with the runner's progress lines on; `output` gathers what it printed so far.
// Call through ASSERT_NO_FATAL_FAILURE: a runner that never shows a frame fails the test.
inline void startRunnerToFirstFrame(QProcess& runner, const QString& program, QByteArray& output) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.runner.info=true"));
    runner.setProcessEnvironment(env);
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(program, {});
    ASSERT_TRUE(runner.waitForStarted(10000));
    // The first painted frame says the library loaded and the window is up.
    QSignalSpy ready(&runner, &QProcess::readyRead);
    while (!output.contains("[Runner] first frame")) {
        ASSERT_TRUE(ready.wait(20000)) << "no first frame; output so far:\n" << output.toStdString();
        output += runner.readAll();
    }
}

}  // namespace corvane::testing
