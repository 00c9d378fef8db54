#pragma once

// Alert sounds through Qt Multimedia, read as files from the sound folders.

#include "platform/audio/alert_player.h"
#include "platform/audio/sound_loop.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QAudioOutput;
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

signals:
    // The start of play request `generation` is decided; empty error: it plays. `fileFault`:
    // the file itself failed (AudioError::Cause::file).
    void settled(int generation, const QString& error, bool fileFault);

private:
    QCoro::Task<void> _start(QString path, QString name, int generation);
    void _settle(const QString& error, AudioError::Cause cause = AudioError::Cause::other);
    [[noreturn]] void _fail(const QString& error, AudioError::Cause cause);
    QString _alarmTonePath();

    QStringList _folders;
    QMediaPlayer* _player = nullptr;
    QAudioOutput* _output = nullptr;
    SoundLoop _loop;
    std::unique_ptr<QTemporaryFile> _tone;
    QString _playing;  // the asset (or tone) last started
    int _generation = 0;
    int _settledGeneration = 0;
    QString _settledError;
    AudioError::Cause _settledCause = AudioError::Cause::other;
};

}  // namespace corvane::platform
