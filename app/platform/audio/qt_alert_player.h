#pragma once

// Alert sounds through Qt Multimedia, read as files under a sound folder.

#include "platform/audio/alert_player.h"

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;

namespace corvane::platform {

class QtAlertPlayer final : public QObject, public AlertPlayer {
    Q_OBJECT

public:
    // `assetRoot` is the folder that holds "sounds/…".
    explicit QtAlertPlayer(QString assetRoot, QObject* parent = nullptr);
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

    QString _assetRoot;
    QMediaPlayer* _player = nullptr;
    QAudioOutput* _output = nullptr;
    int _generation = 0;
    int _settledGeneration = 0;
    QString _settledError;
};

}  // namespace corvane::platform
