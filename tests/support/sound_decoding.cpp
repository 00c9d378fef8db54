#include "support/sound_decoding.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvane::testing {

float DecodedSound::peak(double from, double to) const {
    const auto size = double(samples.size());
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
    for (std::size_t i = span; i < samples.size(); ++i) {
        total += double(samples[i]) * samples[i] - double(samples[i - span]) * samples[i - span];
        best = std::max(best, total);
    }
    return std::sqrt(std::max(best, 0.0) / double(span));
}

namespace {

// Mixes one buffer down to mono floats, whatever sample format the backend chose.
void appendMono(const QAudioBuffer& buffer, std::vector<float>& out) {
    const QAudioFormat format = buffer.format();
    const int channels = std::max(1, format.channelCount());
    const qsizetype frames = buffer.frameCount();
    const auto* bytes = buffer.constData<char>();
    const int bytesPerSample = format.bytesPerSample();
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += format.normalizedSampleValue(bytes + (f * channels + c) * bytesPerSample);
        out.push_back(sum / float(channels));
    }
}

}  // namespace

std::vector<DecodedSound> decodeSounds(const QStringList& paths) {
    // The alert player's choice of backend (see qt_alert_player.cpp), in case no player ran yet.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    std::vector<DecodedSound> sounds(std::size_t(paths.size()));
    std::vector<std::unique_ptr<QAudioDecoder>> decoders;
    std::vector<bool> done(sounds.size(), false);
    // Bumped by every buffer, end and error: the wait below lasts while the decoders move.
    int progress = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        auto decoder = std::make_unique<QAudioDecoder>();
        QAudioDecoder* raw = decoder.get();
        DecodedSound& sound = sounds[i];
        if (paths[qsizetype(i)].isEmpty() || !raw->isSupported()) {
            sound.error = paths[qsizetype(i)].isEmpty() ? QStringLiteral("no file")
                                                        : QStringLiteral("no audio decoder in this media backend");
            done[i] = true;
            continue;
        }
        QObject::connect(raw, &QAudioDecoder::bufferReady, raw, [raw, &sound, &progress] {
            ++progress;
            while (raw->bufferAvailable()) {
                const QAudioBuffer buffer = raw->read();
                if (!buffer.isValid()) continue;
                sound.sampleRate = buffer.format().sampleRate();
                appendMono(buffer, sound.samples);
            }
        });
        QObject::connect(raw, &QAudioDecoder::finished, raw, [&done, &progress, i] {
            ++progress;
            done[i] = true;
        });
        QObject::connect(
            raw, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), raw, [raw, &sound, &done, &progress, i] {
                ++progress;
                sound.error = raw->errorString().isEmpty() ? QStringLiteral("decoding failed") : raw->errorString();
                done[i] = true;
            });
        raw->setSource(QUrl::fromLocalFile(paths[qsizetype(i)]));
        raw->start();
        decoders.push_back(std::move(decoder));
    }
    const auto allDone = [&done] { return std::all_of(done.begin(), done.end(), [](bool d) { return d; }); };
    // A slow machine (two cores, sanitizers, other tests beside) takes as long as it takes;
    // only a minute without a single buffer or end means a decoder is stuck.
    for (int seen = -1; !allDone() && seen != progress;) {
        seen = progress;
        static_cast<void>(QTest::qWaitFor([&] { return allDone() || progress != seen; }, 60000));
    }
    if (!allDone()) {
        for (std::size_t i = 0; i < sounds.size(); ++i)
            if (!done[i]) sounds[i].error = QStringLiteral("decoding did not finish");
    }
    // The decoders go before the results their handlers write to.
    decoders.clear();
    return sounds;
}

}  // namespace corvane::testing
