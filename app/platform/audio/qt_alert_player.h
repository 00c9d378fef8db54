#pragma once

// Alert sounds read as files from the sound folders, decoded once and played from memory
// through a QAudioSink (Qt 6.4's media player aborts or hangs on the next sound once its
// output was lost, and Qt never says when outputs come or go on PulseAudio). While a sound is
// wanted the player looks at its stream and at the outputs every few hundred milliseconds:
// a lost output is dropped, and a looping sound (the emergency alarm) plays again from its
// start as soon as an output exists, whether it never found one or lost it midway, until it
// is stopped or another sound takes its place.

#include "platform/audio/alert_player.h"
#include "platform/audio/pcm_sound.h"
#include "platform/life_token.h"

#include <QAudioDevice>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

namespace corvane::platform {

class SoundDecoder;
class SoundOutput;

class QtAlertPlayer final : public QObject, public AlertPlayer {
    Q_OBJECT

public:
    // The sounds are looked for beside `programDir` (the running program's folder), in an
    // installed copy's data folder and in the desktop's data folders (see sound_folders.h).
    // Sounds go to the machine's default output (`defaultOutput`).
    explicit QtAlertPlayer(const QString& programDir, QObject* parent = nullptr);
    ~QtAlertPlayer() override;

    QCoro::Task<void> play(QString asset) override;
    QCoro::Task<void> playAlarmTone() override;
    void stop() override;
    void setLooping(bool looping) override;
    void setVolume(double volume) override;

    // A sound is on an output that plays it, as last looked at.
    bool isPlaying() const { return _output != nullptr; }
    // How often the sound on the output went to its end (a loop counts each pass).
    int passes() const;

    // The machine's default output, else its first one; null when it has none.
    static QAudioDevice defaultOutput();

private:
    QCoro::Task<void> _playSound(QString path, QString name);
    int _supersede(const QString& reason);
    void _begin(const PcmSound& sound, const QString& name);
    QString _open();
    void _watch();

    QStringList _folders;
    SoundDecoder* _decoder = nullptr;
    QTimer* _watchTimer = nullptr;
    std::unique_ptr<SoundOutput> _output;
    PcmSound _sound;       // the sound last started
    QString _name;         // its asset name, for the log
    bool _wanted = false;  // it should be heard (until its end, a stop or a later sound)
    bool _looping = false;
    double _volume = 1.0;
    int _generation = 0;    // bumped by every play and stop
    QString _supersededBy;  // why the requests before the current generation end
    LifeToken _life;
};

}  // namespace corvane::platform
