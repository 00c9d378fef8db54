#include "platform/audio/sound_loop.h"

#include <QMetaObject>

namespace corvane::platform {

void SoundLoop::reachedEnd() {
    if (!_looping || !_running || _pending) return;
    _pending = true;
    // Not from inside the backend's own end-of-media notification; a sound started
    // since is not restarted.
    QMetaObject::invokeMethod(
        this,
        [this, sound = _sound] {
            _pending = false;
            if (!_looping || !_running || sound != _sound) return;
            ++_restarts;
            emit restartDue();
        },
        Qt::QueuedConnection);
}

}  // namespace corvane::platform
