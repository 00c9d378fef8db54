#pragma once

// One sound playing on one audio output through a QAudioSink, from memory. The sink says
// what it knows (started, failed), and what it does not say is read from its stream: a
// stream the sound server ended (its output unplugged, unloaded, the server gone) answers
// no free space, and one that stopped moving for long is as good as lost. A lost output is
// only dropped, never reused: a new output takes its place.

#include "platform/audio/pcm_sound.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QString>

#include <memory>

class QAudioSink;

namespace corvane::platform {

class PcmSource;

class SoundOutput final {
public:
    enum class State { playing, ended, lost };

    SoundOutput(const QAudioDevice& device, const PcmSound& sound, bool looping, double volume);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Starts the stream; the error when it does not start.
    QString start();
    // What the stream does now; looked at every so often while it is kept.
    State check();
    void setLooping(bool looping);
    void setVolume(double volume);
    // How often the sound was handed to the output to its end.
    int passes() const;

private:
    std::unique_ptr<PcmSource> _source;
    std::unique_ptr<QAudioSink> _sink;
    qint64 _lastProcessed = -1;
    QElapsedTimer _still;    // since the stream last moved
    QElapsedTimer _drained;  // since the last sample went out
    State _state = State::playing;
};

}  // namespace corvane::platform
