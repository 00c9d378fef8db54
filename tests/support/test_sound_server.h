#pragma once

// A sound server of a test's own (PulseAudio, run as scripts/with-sound-server runs it) with one
// output, a null sink, which the test unloads and loads again with pactl, as a headset is
// plugged out and in, and whose monitor it listens to with parec. The test command's shared
// server must not see that: PulseAudio moves or kills the streams of an output that goes, and
// the tests beside would lose theirs. The test may also stop the server and start it again on
// the same socket, as a sound server restarts. While it is in use (`use`), the alert players
// of this process connect to it.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace corvane::testing {

class TestSoundServer {
public:
    // Its one output.
    static inline const QString kSink = QStringLiteral("corvane_null");

    TestSoundServer();
    // Stops the server and gives the process back the server it had.
    ~TestSoundServer();
    TestSoundServer(const TestSoundServer&) = delete;
    TestSoundServer& operator=(const TestSoundServer&) = delete;

    // The tools this machine lacks to run one (pulseaudio, pactl, parec); empty when it has them.
    static QStringList missingTools();
    // Whether the server this process plays on (PULSE_SERVER, else the user's) has an output.
    static bool processHasOutput();

    // Runs it (again, on the same socket) and waits until it answers.
    bool start();
    // Ends it and waits until it is gone.
    bool stop();
    // The players this process makes or reconnects play on this server from now on.
    void use();

    bool loadSink();
    bool unloadSink();
    bool hasSink() const;
    // How many streams play into the sink now.
    int streams() const;
    // Starts listening to the output's monitor; true once the recording runs, so a short
    // sound played after it is not missed.
    bool listen();
    // What was heard since listen() holds a sample louder than silence, within `bound`; stops
    // listening.
    bool heard(std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Both at once, for a sound that goes on (a loop).
    bool carriesSound() { return listen() && heard(); }

private:
    QString _pactl(const QStringList& arguments, bool* ok = nullptr) const;
    QProcessEnvironment _environment() const;
    QString _socket() const;

    QTemporaryDir _runtime;
    std::unique_ptr<QProcess> _server;
    std::unique_ptr<QProcess> _listener;
    bool _using = false;
    bool _hadServer = false;
    QByteArray _previousServer;
};

}  // namespace corvane::testing
