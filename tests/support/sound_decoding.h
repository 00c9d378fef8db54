#pragma once

// Decodes a sound file through the alert player's own decoder, for tests that check what a
// user would hear.

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane::testing {

struct DecodedSound {
    QString error;  // empty when the file decoded
    int sampleRate = 0;
    std::vector<float> samples;  // mono, full scale 1.0

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
    // The largest absolute sample in [from, to) seconds; the whole sound by default.
    float peak(double from = 0.0, double to = 1e9) const;
    // Root mean square of the loudest stretch of `window` seconds (the whole sound when shorter).
    double loudestRms(double window) const;
};

// Decodes each file; a file that fails has its error and no samples.
std::vector<DecodedSound> decodeSounds(const QStringList& paths);

}  // namespace corvane::testing
