#pragma once

// Alert sounds through Qt Multimedia, read as files from the sound folders. A looping
// sound (the emergency alarm) asked for while the machine has no audio output fails as
// any sound does, but starts by itself as soon as an output appears (a headset plugged
// in, a sound server started), until it is stopped or another sound takes its place.

#include "platform/audio/alert_player.h"
#include "platform/audio/sound_loop.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAudioOutput;
class QMediaDevices;
class QMediaPlayer;
class QTemporaryFile;

namespace corvane::platform {

class QtAlertPlayer final : public QObject, public AlertPlayer {
    Q_OBJECT

public:
    // The sounds are looked for beside `programDir` (the running program's folder), in an
    // installed copy's data folder and in the desktop's data folders (see sound_folders.h).
    explicit QtAlertPlayer(const QString& programDir, QObject* parent = nullptr);
    ~QtAlertPlayer() override;

    QCoro::Task<void> play(QString asset) override;
    QCoro::Task<void> playAlarmTone() override;
    void stop() override;
    void setLooping(bool looping) override;
    void setVolume(double volume) override;

    bool isPlaying() const;
    // For tests that drive a sound to its end and watch it loop.
    QMediaPlayer* mediaPlayer() const { return _player; }
    const SoundLoop& loop() const { return _loop; }
    // Where the machine's outputs are watched; tests stand in for the outputs themselves.
    QMediaDevices* mediaDevices() const { return _devices; }
    void setOutputProbe(std::function<bool()> hasOutput) { _hasOutput = std::move(hasOutput); }

signals:
    // The start of play request `generation` is decided; empty error: it plays. `fileFault`:
    // the file itself failed (AudioError::Cause::file).
    void settled(int generation, const QString& error, bool fileFault);

private:
    QCoro::Task<void> _start(QString path, QString name, int generation);
    void _settle(const QString& error, AudioError::Cause cause = AudioError::Cause::other);
    [[noreturn]] void _fail(const QString& error, AudioError::Cause cause);
    QString _alarmTonePath();
    void _outputsChanged();

    QStringList _folders;
    QMediaPlayer* _player = nullptr;
    QAudioOutput* _output = nullptr;
    QMediaDevices* _devices = nullptr;
    std::function<bool()> _hasOutput;
    QString _path;  // the file last started
    SoundLoop _loop;
    std::unique_ptr<QTemporaryFile> _tone;
    QString _playing;  // the asset (or tone) last started
    int _generation = 0;
    int _settledGeneration = 0;
    QString _settledError;
    AudioError::Cause _settledCause = AudioError::Cause::other;
};

}  // namespace corvane::platform
