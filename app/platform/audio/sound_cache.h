#pragma once

// The decoded samples of the last few sound files played, so an alert starts from memory and an
// output that comes back plays it again without touching the file, and of the sounds held for
// good (the emergency alarm), which the others never push out.

#include "platform/audio/pcm_sound.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane::platform {

class SoundCache final {
public:
    // The samples of the file at `path`, decoded now unless kept; throws AudioError
    // (Cause::file) when it does not decode.
    PcmSound load(const QString& path);
    // As load, and keeps the sound for the life of the cache.
    PcmSound hold(const QString& path);
    // How many files were decoded.
    int decodes() const { return _decodes; }

private:
    void _keep(const QString& path, const PcmSound& sound);

    QHash<QString, PcmSound> _held;
    QHash<QString, PcmSound> _kept;
    QStringList _keptOrder;  // oldest first
    int _decodes = 0;
};

}  // namespace corvane::platform
