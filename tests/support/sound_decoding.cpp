/*
 * Turns MP3 files into mono float samples and measures how loud they are. decodeSounds() gives one
 * entry per path, in the order of the paths, so results can be matched by index even when some
 * files fail. peak() and loudestRms() then work on the samples of one entry.
 */
#include "support/sound_decoding.h"

#include "platform/audio/alert_player.h"
#include "platform/audio/mp3_file_decoder.h"

#include <algorithm>
#include <cmath>

namespace corvane::testing {

float DecodedSound::peak(double from, double to) const {
    const auto size = double(samples.size());
    // Clamped before the cast, since the default end of 1e9 seconds lies far past the samples. An
    // empty or reversed range gives 0.
    const auto first = std::size_t(std::clamp(from * sampleRate, 0.0, size));
    const auto last = std::size_t(std::clamp(to * sampleRate, 0.0, size));
    float best = 0.0f;
    for (std::size_t i = first; i < last; ++i) best = std::max(best, std::abs(samples[i]));
    return best;
}

double DecodedSound::loudestRms(double window) const {
    if (samples.empty()) return 0.0;
    const std::size_t span = std::min(samples.size(), std::size_t(std::max(1.0, window * sampleRate)));
    double total = 0.0;
    for (std::size_t i = 0; i < span; ++i) total += double(samples[i]) * samples[i];
    double best = total;
    // The window slides by adding the new square and taking off the oldest. With a span of 2, the
    // samples 0, 0.6, 0.8, 0 give sums 0.36, 1.0 and 0.64, so the result is sqrt(1.0 / 2), about
    // 0.71.
    for (std::size_t i = span; i < samples.size(); ++i) {
        total += double(samples[i]) * samples[i] - double(samples[i - span]) * samples[i - span];
        best = std::max(best, total);
    }
    return std::sqrt(std::max(best, 0.0) / double(span));
}

std::vector<DecodedSound> decodeSounds(const QStringList& paths) {
    std::vector<DecodedSound> sounds;
    for (const QString& path : paths) {
        DecodedSound& sound = sounds.emplace_back();
        if (path.isEmpty()) {
            sound.error = QStringLiteral("no file");
            continue;
        }
        try {
            const platform::PcmSound pcm = platform::decodeMp3File(path);
            sound.sampleRate = pcm.sampleRate;
            // Mixed down to mono, full scale 1.0.
            const auto* samples = reinterpret_cast<const qint16*>(pcm.samples.constData());
            const qsizetype frames = pcm.samples.size() / pcm.frameBytes();
            sound.samples.reserve(std::size_t(frames));
            for (qsizetype f = 0; f < frames; ++f) {
                float sum = 0.0f;
                // Channels are interleaved and averaged: 16384 left and 0 right give about 0.25.
                for (int c = 0; c < pcm.channels; ++c) sum += float(samples[f * pcm.channels + c]) / 32767.0f;
                sound.samples.push_back(sum / float(pcm.channels));
            }
        } catch (const platform::AudioError& e) {
            sound.error = QString::fromUtf8(e.what());
        }
    }
    return sounds;
}

}  // namespace corvane::testing
