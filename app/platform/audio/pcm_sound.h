#pragma once

// A sound decoded once and kept in memory: raw samples in `format`, whole frames. Played
// from memory, a sound needs no file, decoder or media pipeline at the moment it is due.

#include <QAudioFormat>
#include <QByteArray>

namespace corvane::platform {

struct PcmSound {
    QAudioFormat format;
    QByteArray samples;

    bool isEmpty() const { return samples.isEmpty() || !format.isValid(); }
};

}  // namespace corvane::platform
