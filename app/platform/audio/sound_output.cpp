#include "platform/audio/sound_output.h"

#include "platform/audio/pcm_source.h"

#include <QAudioSink>

#include <chrono>

namespace corvane::platform {

namespace {

// A stream just opened on an output that just appeared may sit on its first buffer for a
// second or two (seen on PulseAudio's null sink); one that has not moved for this long
// plays nothing, whatever its state says.
constexpr std::chrono::milliseconds kStuckAfter{5000};
// What the output still holds once the last sample went out: the end is not cut off.
constexpr std::chrono::milliseconds kTail{500};

}  // namespace

SoundOutput::SoundOutput(const QAudioDevice& device, const PcmSound& sound, bool looping, double volume)
    : _source(std::make_unique<PcmSource>(sound.samples, sound.format.bytesPerFrame(), looping)),
      _sink(std::make_unique<QAudioSink>(device, sound.format)) {
    _sink->setVolume(volume);
}

SoundOutput::~SoundOutput() {
    // The sink reads from the source until it stops.
    _sink->stop();
    _sink.reset();
}

QString SoundOutput::start() {
    _sink->start(_source.get());
    _still.start();
    if (_sink->error() != QAudio::NoError || _sink->state() == QAudio::StoppedState) {
        _state = State::lost;
        return _sink->error() == QAudio::OpenError ? QStringLiteral("the audio output could not be opened")
                                                   : QStringLiteral("the audio output failed");
    }
    return {};
}

SoundOutput::State SoundOutput::check() {
    if (_state != State::playing) return _state;
    // A stream the server ended: the sink still says it is active, with no room to write.
    if (_sink->state() == QAudio::StoppedState || _sink->bytesFree() < 0) return _state = State::lost;
    if (_source->drained()) {
        if (!_drained.isValid()) _drained.start();
        if (_drained.hasExpired(kTail.count())) _state = State::ended;
        return _state;
    }
    const qint64 processed = _sink->processedUSecs();
    if (processed != _lastProcessed) {
        _lastProcessed = processed;
        _still.start();
    } else if (_still.hasExpired(kStuckAfter.count())) {
        _state = State::lost;
    }
    return _state;
}

void SoundOutput::setLooping(bool looping) { _source->setLooping(looping); }

void SoundOutput::setVolume(double volume) { _sink->setVolume(volume); }

int SoundOutput::passes() const { return _source->passes(); }

}  // namespace corvane::platform
