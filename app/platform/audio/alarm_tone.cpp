#include "platform/audio/alarm_tone.h"

#include <QtEndian>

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
    if (t >= seconds) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / seconds);
}

// A held tone of odd harmonics: bright and piercing, like the alarm file.
void addNote(std::vector<double>& out, double start, double pitch) {
    constexpr std::array<std::pair<int, double>, 4> partials{{{1, 1.0}, {3, 0.33}, {5, 0.2}, {7, 0.14}}};
    double norm = 0.0;
    for (const auto& [ratio, level] : partials) norm += level;
    const auto first = std::size_t(std::lround(start * kRate));
    const auto count = std::size_t(std::lround(kNote * kRate));
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double phase = 2.0 * std::numbers::pi * pitch * t;
        double sample = 0.0;
        for (const auto& [ratio, level] : partials) sample += level * std::sin(ratio * phase);
        out[first + i] += swell(t, kAttack) * swell(kNote - t, kRelease) * sample / norm;
    }
}

void putLe32(QByteArray& bytes, quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void putLe16(QByteArray& bytes, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

}  // namespace

QByteArray alarmToneWav() {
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
    const double gain = std::min(kRmsTarget / rms, kPeakCeiling / peak);

    QByteArray pcm;
    pcm.reserve(qsizetype(samples.size() * 2));
    for (double s : samples) putLe16(pcm, quint16(qint16(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767.0))));
    QByteArray wav;
    wav.append("RIFF");
    putLe32(wav, quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    putLe32(wav, 16);
    putLe16(wav, 1);  // PCM
    putLe16(wav, 1);  // mono
    putLe32(wav, kRate);
    putLe32(wav, kRate * 2);
    putLe16(wav, 2);
    putLe16(wav, 16);
    wav.append("data");
    putLe32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

}  // namespace corvane::platform
