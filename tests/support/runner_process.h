#pragma once

// Starts a runner program and waits until it has painted its first frame.

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>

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
    ASSERT_TRUE(runner.waitForStarted(kSpyWaitMs));
    // The first painted frame says the library loaded and the window is up. The bound is on
    // each stretch without output, so a slow start that makes progress is not cut short.
    output += runner.readAll();
    while (!output.contains("[Runner] first frame")) {
        const qsizetype before = output.size();
        ASSERT_TRUE(waitUntil([&] {
            output += runner.readAll();
            return output.size() > before;
        })) << "no first frame; output so far:\n"
            << output.toStdString();
    }
}

}  // namespace corvane::testing
