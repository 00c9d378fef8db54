#include "platform/audio/qt_alert_player.h"

#include "platform/audio/alarm_tone.h"
#include "platform/audio/sound_folders.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoroSignal>
#include <QDir>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTemporaryFile>
#include <QUrl>

#include <tuple>

namespace corvane::platform {

namespace {

// Qt 6.4 loads its media backend once, on the first player. Its GStreamer
// backend crashes while building a player when the GStreamer base plugins are
// missing, so the FFmpeg backend is chosen unless the user picked one.
QStringList chooseMediaBackend(QStringList folders) {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return folders;
}

const QString kToneName = QStringLiteral("the built-in alarm tone");

}  // namespace

QtAlertPlayer::QtAlertPlayer(const QString& programDir, QObject* parent)
    : QObject(parent),
      _folders(chooseMediaBackend(soundFolders(programDir))),
      _player(new QMediaPlayer(this)),
      _output(new QAudioOutput(this)),
      _devices(new QMediaDevices(this)),
      _hasOutput([] { return !QMediaDevices::audioOutputs().isEmpty(); }) {
    _player->setAudioOutput(_output);
    connect(_devices, &QMediaDevices::audioOutputsChanged, this, &QtAlertPlayer::_outputsChanged);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState) _settle({});
    });
    connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        const bool file = error == QMediaPlayer::ResourceError || error == QMediaPlayer::FormatError;
        _settle(
            (text.isEmpty() ? QStringLiteral("the sound could not be played") : text) + QStringLiteral(": ") + _playing,
            file ? AudioError::Cause::file : AudioError::Cause::other);
    });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            _settle(QStringLiteral("the sound file could not be decoded: ") + _playing, AudioError::Cause::file);
        if (status == QMediaPlayer::EndOfMedia) _loop.reachedEnd();
    });
    connect(&_loop, &SoundLoop::restartDue, this, [this] {
        _player->setPosition(0);
        _player->play();
    });
}

QtAlertPlayer::~QtAlertPlayer() {
    // A play request still waiting hears that it will never start.
    _settle(QStringLiteral("the player was closed"));
}

void QtAlertPlayer::_settle(const QString& error, AudioError::Cause cause) {
    if (_settledGeneration == _generation) return;
    _settledGeneration = _generation;
    _settledError = error;
    _settledCause = cause;
    emit settled(_generation, error, cause == AudioError::Cause::file);
}

void QtAlertPlayer::_fail(const QString& error, AudioError::Cause cause) {
    _settle(error, cause);
    throw AudioError(_settledError, _settledCause);
}

QCoro::Task<void> QtAlertPlayer::play(QString asset) {
    // A request still waiting for its start gives way to this one.
    _settle(QStringLiteral("replaced by a later sound"));
    const int generation = ++_generation;
    if (!isSoundAssetName(asset)) _fail(QStringLiteral("not a sound asset"), AudioError::Cause::file);
    const QString path = locateSoundAsset(_folders, asset);
    if (path.isEmpty()) _fail(QStringLiteral("sound file not found: ") + asset, AudioError::Cause::file);
    co_await _start(path, asset, generation);
}

QCoro::Task<void> QtAlertPlayer::playAlarmTone() {
    _settle(QStringLiteral("replaced by a later sound"));
    const int generation = ++_generation;
    const QString path = _alarmTonePath();
    if (path.isEmpty()) _fail(QStringLiteral("the alarm tone could not be written"), AudioError::Cause::other);
    co_await _start(path, kToneName, generation);
}

QString QtAlertPlayer::_alarmTonePath() {
    // Written once and kept while the player lives: the media backend reads files.
    if (_tone) return _tone->fileName();
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("corvane-alarm-XXXXXX.wav")));
    const QByteArray wav = alarmToneWav();
    if (!file->open() || file->write(wav) != wav.size() || !file->flush()) return {};
    file->close();
    _tone = std::move(file);
    return _tone->fileName();
}

QCoro::Task<void> QtAlertPlayer::_start(QString path, QString name, int generation) {
    _player->stop();
    _playing = name;
    _path = path;
    // Started even without an output: a loop then waits for one (_outputsChanged).
    _loop.started();
    if (!_hasOutput()) _fail(QStringLiteral("no audio output device"), AudioError::Cause::other);
    _output->setDevice(QMediaDevices::defaultAudioOutput());
    _player->setSource(QUrl::fromLocalFile(path));
    _player->play();
    QString error;
    AudioError::Cause cause = AudioError::Cause::other;
    if (_settledGeneration == generation) {
        error = _settledError;
        cause = _settledCause;
    } else {
        while (true) {
            const auto outcome = co_await qCoro(this, &QtAlertPlayer::settled);
            if (std::get<0>(outcome) != generation) continue;
            error = std::get<1>(outcome);
            cause = std::get<2>(outcome) ? AudioError::Cause::file : AudioError::Cause::other;
            break;
        }
    }
    if (!error.isEmpty()) throw AudioError(error, cause);
}

void QtAlertPlayer::_outputsChanged() {
    // Only a loop still wanted: a single alert that found no output is over.
    if (!_loop.looping() || !_loop.running() || isPlaying() || _path.isEmpty() || !_hasOutput()) return;
    _output->setDevice(QMediaDevices::defaultAudioOutput());
    _player->setSource(QUrl::fromLocalFile(_path));
    _player->setPosition(0);
    _player->play();
}

void QtAlertPlayer::stop() {
    _settle(QStringLiteral("stopped before it played"));
    _loop.stopped();
    _player->stop();
}

void QtAlertPlayer::setLooping(bool looping) {
    _loop.setLooping(looping);
    _player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void QtAlertPlayer::setVolume(double volume) { _output->setVolume(static_cast<float>(qBound(0.0, volume, 1.0))); }

bool QtAlertPlayer::isPlaying() const { return _player->playbackState() == QMediaPlayer::PlayingState; }

}  // namespace corvane::platform
