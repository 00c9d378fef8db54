/*
 * Draws the siren in floating point first, then scales it once. Notes are added into a silent
 * buffer, the finished mix is measured for average level and peak, and a single gain turns it into
 * 16-bit samples. The measuring has to follow the last note, since the gain depends on the whole
 * mix.
 */
#include "platform/audio/alarm_tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace corvane::platform {

namespace {

constexpr int kRate = 44100;
constexpr int kCycles = 8;
constexpr double kCycle = 0.4;
constexpr double kNote = 0.18;
constexpr double kAttack = 0.004;
constexpr double kRelease = 0.008;
constexpr double kRmsTarget = 0.5;     // -6 dB
constexpr double kPeakCeiling = 0.89;  // -1 dB

// A raised-cosine swell over `seconds`, so no note clicks.
double swell(double t, double seconds) {
    // Past the swell the level stays at 1.0; before it the curve climbs from 0 at t = 0 through
    // 0.5 at half of `seconds`.
    if (t >= seconds) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / seconds);
}

// A held tone of odd harmonics: bright and piercing, like the alarm file.
void addNote(std::vector<double>& out, double start, double pitch) {
    constexpr std::array<std::pair<int, double>, 4> partials{{{1, 1.0}, {3, 0.33}, {5, 0.2}, {7, 0.14}}};
    double norm = 0.0;
    for (const auto& [ratio, level] : partials) norm += level;
    const auto first = std::size_t(std::lround(start * kRate));
    // 7938 samples, while notes start 8820 apart, so 882 silent samples separate them.
    const auto count = std::size_t(std::lround(kNote * kRate));
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double phase = 2.0 * std::numbers::pi * pitch * t;
        double sample = 0.0;
        for (const auto& [ratio, level] : partials) sample += level * std::sin(ratio * phase);
        // Passing the time left runs the same curve backwards as the release. Dividing by the
        // levels' sum, 1.67, keeps a note within -1 to 1.
        out[first + i] += swell(t, kAttack) * swell(kNote - t, kRelease) * sample / norm;
    }
}

}  // namespace

PcmSound alarmTone() {
    std::vector<double> samples(std::size_t(std::lround(kCycles * kCycle * kRate)), 0.0);
    for (int i = 0; i < kCycles; ++i) {
        addNote(samples, i * kCycle, 988.0);
        addNote(samples, i * kCycle + kCycle / 2, 740.0);
    }
    // Every cycle is alike, so one cycle's level is the loudest 400 ms.
    const auto cycle = std::size_t(std::lround(kCycle * kRate));
    double squares = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < cycle; ++i) squares += samples[i] * samples[i];
    for (double s : samples) peak = std::max(peak, std::abs(s));
    const double rms = std::sqrt(squares / double(cycle));
    // The smaller gain wins: the peak ceiling holds even if the loudness target is then missed.
    const double gain = std::min(kRmsTarget / rms, kPeakCeiling / peak);

    PcmSound tone;
    tone.sampleRate = kRate;
    tone.channels = 1;
    // Sized in bytes: 141120 samples take 282240.
    tone.samples.resize(qsizetype(samples.size() * sizeof(qint16)));
    auto* out = reinterpret_cast<qint16*>(tone.samples.data());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = qint16(std::lround(std::clamp(samples[i] * gain, -1.0, 1.0) * 32767.0));
    return tone;
}

}  // namespace corvane::platform
