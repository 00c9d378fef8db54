#include "platform/audio/sound_decoder.h"

#include "platform/audio/alert_player.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QCoroSignal>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <tuple>

namespace corvane::platform {

namespace {

// A short alert sound decodes in milliseconds; a decoder that never answers must not keep
// an alarm waiting for ever (the caller then plays the built-in tone).
constexpr std::chrono::seconds kDecodeBound{5};
// The alert sounds of a pack and the alarm; a setup screen previewing every sound keeps
// only these few in memory.
constexpr qsizetype kKeptSounds = 8;

// Why the file at `path` cannot be an MP3 sound, which every sound is (sound_folders.h):
// Qt's FFmpeg decoder neither finishes nor fails on some junk, so it is not asked.
QString notAnMp3(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("the sound file could not be read");
    const QByteArray head = file.read(3);
    const bool tagged = head.startsWith("ID3");
    const bool frame = head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
    return tagged || frame ? QString() : QStringLiteral("the sound file is not an MP3 sound");
}

}  // namespace

SoundDecoder::~SoundDecoder() {
    // Whoever waits hears of it before the decoders go.
    for (const QString& path : _jobs.keys()) _finish(path, QStringLiteral("the player was closed"), false);
}

QCoro::Task<PcmSound> SoundDecoder::load(QString path) {
    if (const auto kept = _kept.constFind(path); kept != _kept.cend()) {
        const PcmSound sound = *kept;
        co_return sound;
    }
    if (!_jobs.contains(path)) {
        const QString refused = notAnMp3(path);
        if (!refused.isEmpty()) throw AudioError(refused, AudioError::Cause::file);
        _start(path);
    }
    while (true) {
        const auto [donePath, sound, error, fileFault] = co_await qCoro(this, &SoundDecoder::finished);
        if (donePath != path) continue;
        if (!error.isEmpty()) throw AudioError(error, fileFault ? AudioError::Cause::file : AudioError::Cause::other);
        const PcmSound decoded = sound;
        co_return decoded;
    }
}

void SoundDecoder::_start(const QString& path) {
    Job& job = _jobs[path];
    job.decoder = new QAudioDecoder(this);
    job.bound = new QTimer(this);
    job.bound->setSingleShot(true);
    connect(job.bound, &QTimer::timeout, this,
            [this, path] { _finish(path, QStringLiteral("the sound file did not decode in time")); });
    QAudioDecoder* decoder = job.decoder;
    connect(decoder, &QAudioDecoder::bufferReady, this, [this, path, decoder] {
        const QAudioBuffer buffer = decoder->read();
        const auto job = _jobs.find(path);
        if (job == _jobs.end() || !buffer.isValid()) return;
        if (job->sound.samples.isEmpty()) job->sound.format = buffer.format();
        // A file whose format changes midway is not one of ours: keep what came first.
        if (buffer.format() != job->sound.format) return;
        job->sound.samples.append(buffer.constData<char>(), buffer.byteCount());
    });
    connect(decoder, &QAudioDecoder::finished, this, [this, path] { _finish(path, {}); });
    connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
            [this, path, decoder](QAudioDecoder::Error) {
                const QString text = decoder->errorString();
                _finish(path, QStringLiteral("the sound file could not be decoded") +
                                  (text.isEmpty() ? QString() : QStringLiteral(" (") + text + QStringLiteral(")")));
            });
    job.bound->start(kDecodeBound);
    // On the next pass of the loop: a decoder that fails at once must not answer before
    // the caller waits.
    QMetaObject::invokeMethod(
        decoder,
        [decoder, path] {
            decoder->setSource(QUrl::fromLocalFile(path));
            decoder->start();
        },
        Qt::QueuedConnection);
}

void SoundDecoder::_finish(const QString& path, const QString& error, bool fileFault) {
    const auto found = _jobs.find(path);
    if (found == _jobs.end()) return;
    Job job = *found;
    _jobs.erase(found);
    // Not deleted from inside its own signal.
    job.decoder->disconnect(this);
    job.decoder->deleteLater();
    job.bound->deleteLater();
    job.bound->stop();
    QString failure = error;
    if (failure.isEmpty() && job.sound.isEmpty()) failure = QStringLiteral("the sound file holds no sound");
    if (failure.isEmpty()) _keep(path, job.sound);
    emit finished(path, failure.isEmpty() ? job.sound : PcmSound{}, failure, fileFault);
}

void SoundDecoder::_keep(const QString& path, const PcmSound& sound) {
    _kept.insert(path, sound);
    _keptOrder.removeAll(path);
    _keptOrder.append(path);
    while (_keptOrder.size() > kKeptSounds) _kept.remove(_keptOrder.takeFirst());
}

}  // namespace corvane::platform
