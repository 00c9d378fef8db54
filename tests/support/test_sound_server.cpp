/*
 * Runs a private PulseAudio server as a child process and controls it through short pactl calls.
 * The folder in _runtime holds its socket and settings, and _environment() points the server,
 * pactl and parec at it, so they all meet on the same socket. start() has to succeed before the
 * sink, stream and listening calls can give a useful answer. use() is separate: it changes
 * PULSE_SERVER for this whole process, and the destructor puts the old value back.
 */
#include "support/test_sound_server.h"

#include "support/wait_until.h"

#include <QDir>
#include <QList>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>

namespace corvane::testing {

namespace {

// The lines of `pactl list short <what>` from `run`, split into their fields.
template <typename Run>
QList<QStringList> listShort(Run run, const QString& what) {
    // A failed pactl gives empty text and so no rows, which callers can't tell from an empty list.
    // The text is trimmed as a whole, so the last row may lack trailing empty fields; callers
    // check the size before they index.
    QList<QStringList> rows;
    for (const QString& line :
         run({QStringLiteral("list"), QStringLiteral("short"), what}).split(u'\n', Qt::SkipEmptyParts))
        rows.append(line.split(u'\t'));
    return rows;
}

// What pactl prints in `environment`, or nothing when it fails or does not answer in time.
QString runPactl(const QProcessEnvironment& environment, const QStringList& arguments, bool* ok) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    const bool done = process.waitForFinished(int(kWaitBound.count())) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // waitForFinished() also returns false when pactl could not be started, and then there is
    // nothing to kill. Only a call that ran out of time is still running here.
    if (!done && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    if (ok) *ok = done;
    return done ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QString();
}

}  // namespace

TestSoundServer::TestSoundServer() { QDir(_runtime.path()).mkpath(QStringLiteral("config")); }

TestSoundServer::~TestSoundServer() {
    // The recorder is a client of the server, so it goes first.
    if (_listener) {
        _listener->kill();
        _listener->waitForFinished(int(kWaitBound.count()));
    }
    stop();
    if (!_using) return;
    // A variable that was unset is removed again rather than left behind as an empty one.
    if (_hadServer)
        qputenv("PULSE_SERVER", _previousServer);
    else
        qunsetenv("PULSE_SERVER");
}

QStringList TestSoundServer::missingTools() {
    QStringList missing;
    for (const char* tool : {"pulseaudio", "pactl", "parec"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing.append(QString::fromLatin1(tool));
    return missing;
}

bool TestSoundServer::processHasOutput() {
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) return false;
    // Asks with this process's own environment, not a private one, so after use() the answer is
    // about the server chosen there.
    const auto run = [](const QStringList& arguments) {
        return runPactl(QProcessEnvironment::systemEnvironment(), arguments, nullptr);
    };
    return !listShort(run, QStringLiteral("sinks")).isEmpty();
}

QString TestSoundServer::_socket() const { return QDir(_runtime.path()).filePath(QStringLiteral("native")); }

QProcessEnvironment TestSoundServer::_environment() const {
    // Nothing of the machine's own set-up: its folders are this server's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), _runtime.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(_runtime.path()).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + _socket());
    // Nor the session bus: a server there takes a name that only one may hold, so a second
    // test's server (another shard's, beside this one) would not start. A bus that is not
    // there, rather than none, keeps libdbus from launching one of its own.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + QDir(_runtime.path()).filePath(QStringLiteral("no-bus")));
    return environment;
}

QString TestSoundServer::_pactl(const QStringList& arguments, bool* ok) const {
    return runPactl(_environment(), arguments, ok);
}

bool TestSoundServer::start() {
    // A server that still runs is left alone and the call fails; stop() has to come first. The
    // socket path depends only on _runtime, so a new server is found at the same address as the
    // one before.
    if (!_runtime.isValid() || (_server && _server->state() != QProcess::NotRunning)) return false;
    _server = std::make_unique<QProcess>();
    _server->setProcessEnvironment(_environment());
    _server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _server->setStandardOutputFile(QProcess::nullDevice());
    // As scripts/with-sound-server: no default script, one null sink, one socket any local
    // client may use.
    _server->start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"), QStringLiteral("-n"),
                    QStringLiteral("--load=module-null-sink sink_name=") + kSink,
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + _socket(),
                    QStringLiteral("--log-level=error"), QStringLiteral("--log-target=stderr")});
    if (!_server->waitForStarted(int(kWaitBound.count()))) return false;
    // The wait also ends when the server exits, so a failed start is reported without using up the
    // whole bound. The state check after it tells the two endings apart.
    return waitUntil([this] {
               bool ok = false;
               _pactl({QStringLiteral("info")}, &ok);
               return ok || _server->state() == QProcess::NotRunning;
           }) &&
           _server->state() == QProcess::Running;
}

bool TestSoundServer::stop() {
    if (!_server || _server->state() == QProcess::NotRunning) return true;
    // Asks the server to end by itself first and kills it only when it does not do so in time. The
    // result is false only if it outlives that too.
    _server->terminate();
    if (_server->waitForFinished(int(kWaitBound.count()))) return true;
    _server->kill();
    return _server->waitForFinished(int(kWaitBound.count()));
}

void TestSoundServer::use() {
    // Only the first call saves the old value. A second one would save this server's own address,
    // and the destructor would then restore that.
    if (!_using) {
        _hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
        _previousServer = qgetenv("PULSE_SERVER");
        _using = true;
    }
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + _socket()).toUtf8());
}

bool TestSoundServer::loadSink() {
    bool ok = false;
    _pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + kSink},
           &ok);
    return ok;
}

bool TestSoundServer::unloadSink() {
    const QString owner = QStringLiteral("sink_name=") + kSink;
    const auto run = [this](const QStringList& arguments) { return _pactl(arguments); };
    for (const QStringList& module : listShort(run, QStringLiteral("modules"))) {
        // A module row holds index, name and arguments. The arguments are compared word by word,
        // so a sink called corvane_null2 would not match. For a row with index 7 and the argument
        // sink_name=corvane_null, the call below is "unload-module 7".
        if (module.size() < 3 || !module[2].split(u' ').contains(owner)) continue;
        bool ok = false;
        _pactl({QStringLiteral("unload-module"), module[0]}, &ok);
        return ok;
    }
    return false;
}

bool TestSoundServer::hasSink() const {
    const auto run = [this](const QStringList& arguments) { return _pactl(arguments); };
    for (const QStringList& sink : listShort(run, QStringLiteral("sinks")))
        if (sink.size() > 1 && sink[1] == kSink) return true;
    return false;
}

int TestSoundServer::streams() const {
    const auto run = [this](const QStringList& arguments) { return _pactl(arguments); };
    // Streams name their sink by index, not by name, so the index is looked up first. If
    // corvane_null has index 0, the stream rows "5 0" and "6 0" count as 2 and "7 1" is left out.
    // Without the sink the count is 0.
    QString index;
    for (const QStringList& sink : listShort(run, QStringLiteral("sinks")))
        if (sink.size() > 1 && sink[1] == kSink) index = sink[0];
    if (index.isEmpty()) return 0;
    int count = 0;
    for (const QStringList& input : listShort(run, QStringLiteral("sink-inputs")))
        if (input.size() > 1 && input[1] == index) ++count;
    return count;
}

bool TestSoundServer::listen() {
    // A recorder left from an earlier call is replaced, and QProcess kills its program when it is
    // destroyed, so at most one runs.
    _listener = std::make_unique<QProcess>();
    _listener->setProcessEnvironment(_environment());
    _listener->start(QStringLiteral("parec"), {QStringLiteral("--device=") + kSink + QStringLiteral(".monitor"),
                                               QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                               QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=50")});
    if (!_listener->waitForStarted(int(kWaitBound.count()))) return false;
    // Recording once the server lists its stream.
    const auto run = [this](const QStringList& arguments) { return _pactl(arguments); };
    // The list is not filtered by client: any recording stream on this server counts. A parec that
    // exits ends the wait early and gives false.
    return waitUntil([&] {
               return !listShort(run, QStringLiteral("source-outputs")).isEmpty() ||
                      _listener->state() == QProcess::NotRunning;
           }) &&
           _listener->state() == QProcess::Running;
}

bool TestSoundServer::heard(std::chrono::milliseconds bound) {
    // heard() uses up the recorder, so each call needs its own listen(); without one it returns
    // false at once.
    if (!_listener) return false;
    // Louder than the dither of a silent stream: about -40 dB.
    constexpr int kHeard = 328;
    QByteArray pending;
    bool loud = false;
    waitUntil(
        [&] {
            pending += _listener->readAllStandardOutput();
            // A read may end in the middle of a two-byte sample. Of 5 bytes, 4 are checked and
            // removed, and the fifth stays in pending until its other half arrives; dropping it
            // would shift all later samples by a byte.
            const qsizetype whole = pending.size() - pending.size() % 2;
            for (qsizetype i = 0; i < whole && !loud; i += 2) {
                qint16 sample = 0;
                std::memcpy(&sample, pending.constData() + i, sizeof sample);
                loud = std::abs(int(sample)) > kHeard;
            }
            pending.remove(0, whole);
            // Ends at the first loud sample, or when parec exits, since no more sound can come
            // then.
            return loud || _listener->state() == QProcess::NotRunning;
        },
        bound);
    _listener->kill();
    _listener->waitForFinished(int(kWaitBound.count()));
    _listener.reset();
    return loud;
}

}  // namespace corvane::testing
