#pragma once

// The one player of alert sounds, as the alert code and the audio primer see
// it. Sounds are asset names such as "sounds/silence.mp3".

#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>

namespace corvane::platform {

// The sound could not be played: no output device, a missing file, a decoder failure.
class AudioError : public std::runtime_error {
public:
    // Whether the sound file itself failed (missing, refused or undecodable), so that
    // another sound may still play, or anything else (no device, stopped, replaced).
    enum class Cause { file, other };

    explicit AudioError(const QString& message, Cause cause = Cause::other)
        : std::runtime_error(message.toStdString()), _cause(cause) {}
    Cause cause() const { return _cause; }

private:
    Cause _cause;
};

class AlertPlayer {
public:
    virtual ~AlertPlayer() = default;

    // Starts the asset from its beginning, in place of whatever plays; completes
    // once it plays and fails with AudioError when it cannot.
    virtual QCoro::Task<void> play(QString asset) = 0;
    // As play, with the alarm the program carries itself (no file needed), for an
    // emergency whose sound file failed.
    virtual QCoro::Task<void> playAlarmTone() = 0;
    // Decodes the asset now and keeps it for the player's life, so it starts from memory
    // whatever else played meanwhile; false (and logged) when its file fails, which the
    // asset's play then reports at once.
    virtual bool keepReady(QString asset) = 0;
    virtual void stop() = 0;
    // Loop the next sounds until stopped, or play them once.
    virtual void setLooping(bool looping) = 0;
    // From 0.0 to 1.0.
    virtual void setVolume(double volume) = 0;

    // Told when a sound that played loses its output (false), and when a sound plays again
    // after one lost its output or found none (true), such as the alarm on an output that
    // came or came back. One listener; an empty one stops the telling.
    void setOutputListener(std::function<void(bool audible)> listener) { _outputListener = std::move(listener); }

protected:
    void _tellOutput(bool audible) const {
        if (_outputListener) _outputListener(audible);
    }

private:
    std::function<void(bool)> _outputListener;
};

}  // namespace corvane::platform
