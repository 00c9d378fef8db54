#pragma once

// A sound decoded once and kept in memory: 16-bit samples in the machine's byte order,
// interleaved, whole frames. Played from memory, a sound needs no file, decoder or media
// pipeline at the moment it is due, and plays again as often as its output comes back.

#include <QByteArray>

namespace corvane::platform {

struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples;

    int frameBytes() const { return channels * 2; }
    bool isEmpty() const { return samples.isEmpty() || sampleRate <= 0 || channels <= 0; }
};

}  // namespace corvane::platform
