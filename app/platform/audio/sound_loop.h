#pragma once

// Keeps a looping sound going where the media backend ends it after one play (Qt 6.4's
// FFmpeg backend reports the end of the media and stops, whatever loop count it was given).
// At the end it asks for a restart, unless the sound was stopped on purpose before the
// restart is due. Where the backend loops by itself, no end arrives and nothing is asked.

#include <QObject>

namespace corvane::platform {

class SoundLoop final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void setLooping(bool looping) { _looping = looping; }
    bool looping() const { return _looping; }
    // A sound was started, or stopped on purpose.
    void started() {
        _running = true;
        ++_sound;
    }
    void stopped() { _running = false; }
    bool running() const { return _running; }
    // The sound reached the end of its media; a restart follows on the next pass of the
    // event loop, when it still loops and was not stopped meanwhile.
    void reachedEnd();
    int restarts() const { return _restarts; }

signals:
    void restartDue();

private:
    bool _looping = false;
    bool _running = false;
    bool _pending = false;
    int _sound = 0;  // which start a due restart belongs to
    int _restarts = 0;
};

}  // namespace corvane::platform
