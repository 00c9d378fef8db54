#include "platform/audio/qt_alert_player.h"

#include "platform/audio/alarm_tone.h"
#include "platform/audio/audio_log.h"
#include "platform/audio/sound_decoder.h"
#include "platform/audio/sound_folders.h"
#include "platform/audio/sound_output.h"

#include <QMediaDevices>
#include <QTimer>

#include <chrono>

namespace corvane::platform {

namespace {

// Qt 6.4 loads its media backend once, on first use. Its GStreamer backend crashes when
// the GStreamer base plugins are missing, so the FFmpeg backend (which decodes the sounds)
// is chosen unless the user picked one.
QStringList chooseMediaBackend(QStringList folders) {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return folders;
}

const QString kToneName = QStringLiteral("the built-in alarm tone");
// How often a wanted sound's stream and the outputs are looked at: an alarm comes back
// this soon after its output does.
constexpr std::chrono::milliseconds kWatchEvery{250};

}  // namespace

QAudioDevice QtAlertPlayer::defaultOutput() {
    const QAudioDevice preferred = QMediaDevices::defaultAudioOutput();
    if (!preferred.isNull()) return preferred;
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    return outputs.isEmpty() ? QAudioDevice() : outputs.first();
}

QtAlertPlayer::QtAlertPlayer(const QString& programDir, QObject* parent)
    : QObject(parent),
      _folders(chooseMediaBackend(soundFolders(programDir))),
      _decoder(new SoundDecoder(this)),
      _watchTimer(new QTimer(this)) {
    _watchTimer->setInterval(kWatchEvery);
    connect(_watchTimer, &QTimer::timeout, this, &QtAlertPlayer::_watch);
}

QtAlertPlayer::~QtAlertPlayer() {
    _life.end();
    _output.reset();
    // A play request still decoding hears that it will never start.
    delete _decoder;
}

int QtAlertPlayer::_supersede(const QString& reason) {
    _supersededBy = reason;
    _wanted = false;
    _output.reset();
    return ++_generation;
}

QCoro::Task<void> QtAlertPlayer::play(QString asset) {
    const int generation = _supersede(QStringLiteral("replaced by a later sound"));
    if (!isSoundAssetName(asset)) throw AudioError(QStringLiteral("not a sound asset"), AudioError::Cause::file);
    const QString path = locateSoundAsset(_folders, asset);
    if (path.isEmpty()) throw AudioError(QStringLiteral("sound file not found: ") + asset, AudioError::Cause::file);
    const LifeWatch life = _life.watch();
    PcmSound sound;
    try {
        sound = co_await _decoder->load(path);
    } catch (const AudioError& e) {
        throw AudioError(QString::fromUtf8(e.what()) + QStringLiteral(": ") + asset, e.cause());
    }
    if (!life.alive()) throw AudioError(QStringLiteral("the player was closed"));
    if (generation != _generation) throw AudioError(_supersededBy);
    _begin(sound, asset);
}

QCoro::Task<void> QtAlertPlayer::playAlarmTone() {
    _supersede(QStringLiteral("replaced by a later sound"));
    // Drawn once: the same samples every time.
    static const PcmSound tone = alarmTone();
    _begin(tone, kToneName);
    co_return;
}

void QtAlertPlayer::_begin(const PcmSound& sound, const QString& name) {
    _sound = sound;
    _name = name;
    _wanted = true;
    // Watched from now on, also without an output: a loop then waits for one.
    _watchTimer->start();
    const QString error = _open();
    if (error.isEmpty()) return;
    // A single alert that found no output is over.
    if (!_looping) _wanted = false;
    throw AudioError(error);
}

QString QtAlertPlayer::_open() {
    const QAudioDevice device = defaultOutput();
    if (device.isNull()) return QStringLiteral("no audio output device");
    auto output = std::make_unique<SoundOutput>(device, _sound, _looping, _volume);
    const QString error = output->start();
    if (!error.isEmpty()) return error + QStringLiteral(": ") + _name;
    _output = std::move(output);
    return {};
}

void QtAlertPlayer::_watch() {
    if (_output) {
        switch (_output->check()) {
            case SoundOutput::State::playing: return;
            case SoundOutput::State::ended:
                _output.reset();
                _wanted = false;
                break;
            case SoundOutput::State::lost:
                _output.reset();
                qCWarning(lcSound).noquote() << QStringLiteral("Corvane: the audio output of %1 was lost").arg(_name);
                if (!_looping) _wanted = false;
                _tellOutput(false);
                break;
        }
    }
    if (_wanted && _looping && _open().isEmpty()) {
        qCInfo(lcSound).noquote() << QStringLiteral("Corvane: %1 plays again").arg(_name);
        _tellOutput(true);
    }
    if (!_wanted) _watchTimer->stop();
}

void QtAlertPlayer::stop() {
    _supersede(QStringLiteral("stopped before it played"));
    _watchTimer->stop();
}

void QtAlertPlayer::setLooping(bool looping) {
    _looping = looping;
    if (_output) _output->setLooping(looping);
}

void QtAlertPlayer::setVolume(double volume) {
    _volume = qBound(0.0, volume, 1.0);
    if (_output) _output->setVolume(_volume);
}

int QtAlertPlayer::passes() const { return _output ? _output->passes() : 0; }

}  // namespace corvane::platform
