#include "platform/audio/sound_decoder.h"

#include "platform/audio/alert_player.h"
#include "platform/waiting_callers.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QFile>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace corvane::platform {

namespace {

// A short alert sound decodes in milliseconds; a decoder that never answers must not keep an
// alarm waiting for ever (the caller then plays the built-in tone).
constexpr std::chrono::seconds kDecodeBound{5};
// The alert sounds of a pack and the alarm; a setup screen previewing every sound keeps only
// these few in memory.
constexpr qsizetype kKeptSounds = 8;

// Why the file at `path` cannot be an MP3 sound, which every sound is (sound_folders.h): Qt's
// FFmpeg decoder neither finishes nor fails on some junk, so it is not asked.
QString notAnMp3(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("the sound file could not be read");
    const QByteArray head = file.read(3);
    const bool tagged = head.startsWith("ID3");
    const bool frame = head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
    return tagged || frame ? QString() : QStringLiteral("the sound file is not an MP3 sound");
}

// Appends one buffer as 16-bit samples, whatever sample format the backend chose.
void appendAsInt16(const QAudioBuffer& buffer, QByteArray& out) {
    const QAudioFormat format = buffer.format();
    const auto* in = buffer.constData<char>();
    if (format.sampleFormat() == QAudioFormat::Int16) {
        out.append(in, buffer.byteCount());
        return;
    }
    const int bytesPerSample = std::max(1, format.bytesPerSample());
    const qsizetype count = buffer.byteCount() / bytesPerSample;
    const qsizetype start = out.size();
    out.resize(start + count * qsizetype(sizeof(qint16)));
    auto* samples = reinterpret_cast<qint16*>(out.data() + start);
    for (qsizetype i = 0; i < count; ++i) {
        const float value = std::clamp(format.normalizedSampleValue(in + i * bytesPerSample), -1.0f, 1.0f);
        samples[i] = qint16(std::lround(value * 32767.0f));
    }
}

}  // namespace

struct SoundDecoder::Decode {
    QString path;
    QAudioDecoder* decoder = nullptr;  // while it decodes
    PcmSound sound;
    QString error;
    bool fileFault = true;
    bool finished = false;
    WaitingCallers done;
};

SoundDecoder::~SoundDecoder() {
    // Whoever waits hears of it before the decoders go.
    const std::map<QString, std::shared_ptr<Decode>> decodes = std::exchange(_decodes, {});
    for (const auto& [path, decode] : decodes) {
        if (decode->finished) continue;
        decode->finished = true;
        decode->error = QStringLiteral("the player was closed");
        decode->fileFault = false;
        delete std::exchange(decode->decoder, nullptr);
    }
    for (const auto& [path, decode] : decodes) decode->done.release();
}

QCoro::Task<PcmSound> SoundDecoder::load(QString path) {
    if (const auto kept = _kept.constFind(path); kept != _kept.cend()) {
        const PcmSound sound = *kept;
        co_return sound;
    }
    std::shared_ptr<Decode> decode;
    if (const auto running = _decodes.find(path); running != _decodes.end()) {
        decode = running->second;
    } else {
        const QString refused = notAnMp3(path);
        if (!refused.isEmpty()) throw AudioError(refused, AudioError::Cause::file);
        decode = std::make_shared<Decode>();
        decode->path = path;
        _decodes[path] = decode;
        _start(decode);
    }
    co_await decode->done.wait();
    // This decoder may be gone by now: only the shared record is read.
    if (!decode->error.isEmpty())
        throw AudioError(decode->error, decode->fileFault ? AudioError::Cause::file : AudioError::Cause::other);
    const PcmSound sound = decode->sound;
    co_return sound;
}

void SoundDecoder::_start(const std::shared_ptr<Decode>& decode) {
    // A child, deleted later once it is done: never inside its own signal.
    auto* decoder = new QAudioDecoder(this);
    decode->decoder = decoder;
    if (!decoder->isSupported()) {
        decode->fileFault = false;
        _finish(decode, QStringLiteral("no audio decoder in this media backend"));
        return;
    }
    const std::weak_ptr<Decode> weak = decode;
    connect(decoder, &QAudioDecoder::bufferReady, this, [weak] {
        const auto decode = weak.lock();
        if (!decode || decode->finished) return;
        while (decode->decoder->bufferAvailable()) {
            const QAudioBuffer buffer = decode->decoder->read();
            if (!buffer.isValid()) continue;
            PcmSound& sound = decode->sound;
            if (sound.samples.isEmpty()) {
                sound.sampleRate = buffer.format().sampleRate();
                sound.channels = buffer.format().channelCount();
            }
            // A file whose format changes midway is not one of ours: what came first is kept.
            if (buffer.format().sampleRate() != sound.sampleRate || buffer.format().channelCount() != sound.channels)
                continue;
            appendAsInt16(buffer, sound.samples);
        }
    });
    connect(decoder, &QAudioDecoder::finished, this, [this, weak] {
        if (const auto decode = weak.lock()) _finish(decode, {});
    });
    connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, [this, weak](QAudioDecoder::Error) {
        const auto decode = weak.lock();
        if (!decode || !decode->decoder) return;
        const QString text = decode->decoder->errorString();
        _finish(decode, QStringLiteral("the sound file could not be decoded") +
                            (text.isEmpty() ? QString() : QStringLiteral(" (") + text + QStringLiteral(")")));
    });
    QTimer::singleShot(kDecodeBound, this, [this, weak] {
        if (const auto decode = weak.lock()) _finish(decode, QStringLiteral("the sound file did not decode in time"));
    });
    decoder->setSource(QUrl::fromLocalFile(decode->path));
    decoder->start();
}

void SoundDecoder::_finish(const std::shared_ptr<Decode>& decode, const QString& error) {
    if (decode->finished) return;
    decode->finished = true;
    if (QAudioDecoder* decoder = std::exchange(decode->decoder, nullptr)) {
        decoder->disconnect(this);
        decoder->deleteLater();
    }
    decode->error = error;
    if (error.isEmpty() && decode->sound.isEmpty()) decode->error = QStringLiteral("the sound file holds no sound");
    if (decode->error.isEmpty()) _keep(decode->path, decode->sound);
    // The callers go on from the next pass of the loop, not inside the decoder's signal.
    QMetaObject::invokeMethod(
        this, [this, path = decode->path] { _release(path); }, Qt::QueuedConnection);
}

void SoundDecoder::_release(const QString& path) {
    const auto found = _decodes.find(path);
    if (found == _decodes.end() || !found->second->finished) return;
    const std::shared_ptr<Decode> decode = found->second;
    _decodes.erase(found);
    // The last use of this object: a caller that goes on may close the player that owns it.
    decode->done.release();
}

void SoundDecoder::_keep(const QString& path, const PcmSound& sound) {
    _kept.insert(path, sound);
    _keptOrder.removeAll(path);
    _keptOrder.append(path);
    while (_keptOrder.size() > kKeptSounds) _kept.remove(_keptOrder.takeFirst());
}

}  // namespace corvane::platform
