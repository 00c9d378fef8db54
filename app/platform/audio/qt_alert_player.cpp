#include "platform/audio/qt_alert_player.h"

#include "platform/audio/sound_folders.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoroSignal>
#include <QMediaDevices>
#include <QMediaPlayer>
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

}  // namespace

QtAlertPlayer::QtAlertPlayer(const QString& programDir, QObject* parent)
    : QObject(parent),
      _folders(chooseMediaBackend(soundFolders(programDir))),
      _player(new QMediaPlayer(this)),
      _output(new QAudioOutput(this)) {
    _player->setAudioOutput(_output);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState) settle({});
    });
    connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        settle(text.isEmpty() ? QStringLiteral("the sound could not be played") : text);
    });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) settle(QStringLiteral("the sound file could not be decoded"));
    });
}

QtAlertPlayer::~QtAlertPlayer() {
    // A play request still waiting hears that it will never start.
    settle(QStringLiteral("the player was closed"));
}

void QtAlertPlayer::settle(const QString& error) {
    if (_settledGeneration == _generation) return;
    _settledGeneration = _generation;
    _settledError = error;
    emit settled(_generation, error);
}

QCoro::Task<void> QtAlertPlayer::play(QString asset) {
    // A request still waiting for its start gives way to this one.
    settle(QStringLiteral("replaced by a later sound"));
    const int generation = ++_generation;
    if (!isSoundAssetName(asset)) {
        settle(QStringLiteral("not a sound asset"));
        throw AudioError(_settledError);
    }
    const QString path = locateSoundAsset(_folders, asset);
    if (path.isEmpty()) {
        settle(QStringLiteral("sound file not found: ") + asset);
        throw AudioError(_settledError);
    }
    if (QMediaDevices::audioOutputs().isEmpty()) {
        settle(QStringLiteral("no audio output device"));
        throw AudioError(_settledError);
    }
    _player->stop();
    _output->setDevice(QMediaDevices::defaultAudioOutput());
    _player->setSource(QUrl::fromLocalFile(path));
    _player->play();
    QString error;
    if (_settledGeneration == generation) {
        error = _settledError;
    } else {
        while (true) {
            const auto outcome = co_await qCoro(this, &QtAlertPlayer::settled);
            if (std::get<0>(outcome) != generation) continue;
            error = std::get<1>(outcome);
            break;
        }
    }
    if (!error.isEmpty()) throw AudioError(error);
}

void QtAlertPlayer::stop() {
    settle(QStringLiteral("stopped before it played"));
    _player->stop();
}

void QtAlertPlayer::setLooping(bool looping) {
    _player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void QtAlertPlayer::setVolume(double volume) { _output->setVolume(static_cast<float>(qBound(0.0, volume, 1.0))); }

}  // namespace corvane::platform
