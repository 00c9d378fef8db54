/*
 * Drives a sound server through the command-line tools pactl and parec, run as child processes
 * with bounded waits. The listing helpers turn a failed or late pactl into empty text and then an
 * empty list, so the methods built on them answer false or zero and do not tell a failure from an
 * absent output. Device lookup asks Qt instead of pactl. The two static methods meet through an
 * environment variable: the parent sets it for the child it starts, and the child checks it before
 * it touches any output.
 */
#include "support/test_sound_sink.h"

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace corvane::testing {

namespace {

// Set in a test process that runWithOwnServer started.
constexpr char kOwnServerVariable[] = "CORVANE_TEST_OWN_SOUND_SERVER";
// A child runs a few sounds to their ends and waits on outputs that come and go.
constexpr std::chrono::minutes kChildBound{4};

// What pactl prints, or nothing when it fails or does not answer within the bound.
QString pactl(const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // waitForFinished is also false when pactl could not be started, so a missing tool ends up as
    // a failure like a timeout or a non-zero exit code.
    const bool done = process.waitForFinished(int(kWaitBound.count())) && process.exitCode() == 0;
    if (ok) *ok = done;
    return done ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QString();
}

// The lines of `pactl list short <what>`, split into their fields.
QList<QStringList> listShort(const QString& what) {
    QList<QStringList> rows;
    for (const QString& line :
         pactl({QStringLiteral("list"), QStringLiteral("short"), what}).split(u'\n', Qt::SkipEmptyParts))
        rows.append(line.split(u'\t'));
    return rows;
}

}  // namespace

// The marker alone is not enough: PULSE_SERVER must be set too, and both tools must be on the
// path.
bool TestSoundSink::ownServer() {
    return qEnvironmentVariableIsSet(kOwnServerVariable) && qEnvironmentVariableIsSet("PULSE_SERVER") &&
           !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
}

bool TestSoundSink::runWithOwnServer(const QString& filter) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnServerVariable), QStringLiteral("1"));
    // The parent's server address must not reach the child, or `ownServer` there could hold for a
    // server that other tests share.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // Not a shard of the parent's run.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(CORVANE_SOURCE_DIR "/scripts/with-sound-server"),
                {QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter});
    // The bound of 4 minutes becomes 240000 ms here. A child still running then is killed, and the
    // second wait below lets it end before its output is read.
    const bool finished = child.waitForFinished(int(std::chrono::milliseconds(kChildBound).count()));
    if (!finished) child.kill();
    child.waitForFinished(int(kWaitBound.count()));
    const QString output = QString::fromUtf8(child.readAll());
    // Skipped for want of a server is not passed.
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        output.contains(QStringLiteral("[  PASSED  ]")) &&
                        !output.contains(QStringLiteral("[  PASSED  ] 0 tests")) &&
                        !output.contains(QStringLiteral("[  SKIPPED ]"));
    if (!passed) std::cerr << output.toStdString() << std::endl;
    return passed;
}

bool TestSoundSink::load() {
    bool ok = false;
    pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + _name},
          &ok);
    return ok;
}

bool TestSoundSink::unload() {
    const QString owner = QStringLiteral("sink_name=") + _name;
    for (const QStringList& module : listShort(QStringLiteral("modules"))) {
        // The arguments are compared word by word, so `sink_name=corvane_null` does not match a
        // module loaded with `sink_name=corvane_null2`. Rows with fewer than three fields carry no
        // arguments and are passed over.
        if (module.size() < 3 || !module[2].split(u' ').contains(owner)) continue;
        bool ok = false;
        pactl({QStringLiteral("unload-module"), module[0]}, &ok);
        return ok;
    }
    return false;
}

// Relies on the id of a Qt output being the sink's name in UTF-8.
QAudioDevice TestSoundSink::device() const {
    for (const QAudioDevice& output : QMediaDevices::audioOutputs())
        if (output.id() == _name.toUtf8()) return output;
    return {};
}

// Streams are listed by the index of their sink, not by its name, so the name is looked up first.
// An output that is not loaded has no index and counts as zero streams.
int TestSoundSink::streams() const {
    QString index;
    for (const QStringList& sink : listShort(QStringLiteral("sinks")))
        if (sink.size() > 1 && sink[1] == _name) index = sink[0];
    if (index.isEmpty()) return 0;
    int count = 0;
    for (const QStringList& input : listShort(QStringLiteral("sink-inputs")))
        if (input.size() > 1 && input[1] == index) ++count;
    return count;
}

bool TestSoundSink::carriesSound(std::chrono::milliseconds bound) const {
    // Louder than the dither of a silent stream: about -40 dB.
    constexpr int kHeard = 328;
    QProcess parec;
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("--device=") + _name + QStringLiteral(".monitor"), QStringLiteral("--format=s16le"),
                 QStringLiteral("--channels=1"), QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=50")});
    if (!parec.waitForStarted(int(kWaitBound.count()))) return false;
    QByteArray pending;
    bool heard = false;
    waitUntil(
        [&] {
            pending += parec.readAllStandardOutput();
            // A read can end in the middle of a 16-bit sample. With 5 bytes pending, 4 are decoded
            // and removed, and the last one stays to be joined by the next read.
            const qsizetype whole = pending.size() - pending.size() % 2;
            for (qsizetype i = 0; i < whole && !heard; i += 2) {
                qint16 sample = 0;
                std::memcpy(&sample, pending.constData() + i, sizeof sample);
                heard = std::abs(int(sample)) > kHeard;
            }
            pending.remove(0, whole);
            // Also stops when parec has ended by itself, since no more sound can come; the result
            // is then whatever was heard so far.
            return heard || parec.state() == QProcess::NotRunning;
        },
        bound);
    // parec records until it is stopped, so it is killed whether or not sound was heard.
    parec.kill();
    parec.waitForFinished(int(kWaitBound.count()));
    return heard;
}

}  // namespace corvane::testing
