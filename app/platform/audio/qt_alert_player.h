#pragma once

// Alert sounds through Qt Multimedia, read as files from the sound folders.

#include "platform/audio/alert_player.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QAudioOutput;
class QMediaPlayer;

namespace corvane::platform {

class QtAlertPlayer final : public QObject, public AlertPlayer {
    Q_OBJECT

public:
    // The sounds are looked for beside `programDir` (the running program's folder), in an
    // installed copy's data folder and in the desktop's data folders (see sound_folders.h).
    explicit QtAlertPlayer(const QString& programDir, QObject* parent = nullptr);
    ~QtAlertPlayer() override;

    QCoro::Task<void> play(QString asset) override;
    void stop() override;
    void setLooping(bool looping) override;
    void setVolume(double volume) override;

signals:
    // The start of play request `generation` is decided; empty error: it plays.
    void settled(int generation, const QString& error);

private:
    void settle(const QString& error);

    QStringList _folders;
    QMediaPlayer* _player = nullptr;
    QAudioOutput* _output = nullptr;
    int _generation = 0;
    int _settledGeneration = 0;
    QString _settledError;
};

}  // namespace corvane::platform
