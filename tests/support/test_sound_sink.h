#pragma once

// The null output of a private sound server (scripts/with-sound-server), which a test unloads
// and loads again with pactl, as a headset is plugged out and in, and whose monitor it listens
// to with parec. Only a process with a server of its own may do so (`ownServer`): the sound
// server moves the streams of an unloaded output to another one, and tests beside it would
// lose theirs. `runWithOwnServer` starts such a process.

#include <QAudioDevice>
#include <QString>

#include <chrono>

namespace corvane::testing {

class TestSoundSink {
public:
    // The output every private sound server starts with.
    static inline const QString kNullSink = QStringLiteral("corvane_null");

    explicit TestSoundSink(QString name = kNullSink) : _name(std::move(name)) {}

    // This process has a sound server of its own, with pactl and parec to change and hear it.
    static bool ownServer();
    // Runs the tests of `filter` of this test program beside a sound server of their own; true
    // when they ran and passed (their output goes to this test's log otherwise).
    static bool runWithOwnServer(const QString& filter);

    QString name() const { return _name; }
    bool load();
    bool unload();
    // The output as Qt lists it; null while it is not listed.
    QAudioDevice device() const;
    // How many streams play into it now.
    int streams() const;
    // Its monitor carries a sample louder than silence within `bound`.
    bool carriesSound(std::chrono::milliseconds bound = std::chrono::seconds(20)) const;

private:
    QString _name;
};

}  // namespace corvane::testing
