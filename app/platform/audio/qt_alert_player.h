#pragma once

// Alert sounds read as files from the sound folders, decoded once with libmpg123 (at once: a
// damaged file fails before anything waits) and played from memory on the sound server's
// default output (libpulse: Qt 6.4's own output never says when outputs come or go, aborts or
// hangs the next sound after its output was lost, and now and then aborts the program at
// exit). While a sound is wanted the player watches it: a lost output is dropped and told to
// the output listener, and a looping sound (the emergency alarm) plays again from its start as
// soon as an output is there, whether it never found one, lost it midway or lost the whole
// sound server, until it is stopped or another sound takes its place.

#include "platform/audio/alert_player.h"
#include "platform/audio/pcm_sound.h"
#include "platform/waiting_callers.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTimer;

namespace corvane::platform {

class PulseConnection;
class PulseStream;
class SoundCache;

class QtAlertPlayer final : public QObject, public AlertPlayer {
    Q_OBJECT

public:
    // The sounds are looked for beside `programDir` (the running program's folder), in an
    // installed copy's data folder and in the desktop's data folders (see sound_folders.h).
    explicit QtAlertPlayer(const QString& programDir, QObject* parent = nullptr);
    ~QtAlertPlayer() override;

    QCoro::Task<void> play(QString asset) override;
    QCoro::Task<void> playAlarmTone() override;
    bool keepReady(QString asset) override;
    void stop() override;
    void setLooping(bool looping) override;
    void setVolume(double volume) override;

    // A sound plays on an output, as last heard from the sound server.
    bool isPlaying() const;
    // A sound should be heard (until its end, a stop or a later sound): the player watches
    // for its output meanwhile.
    bool wantsSound() const { return _wanted; }
    // How often the sound on the output was handed out to its end (a loop counts each pass).
    int passes() const;
    // How often the player set out to connect to the sound server.
    int serverConnects() const { return _serverConnects; }
    // How many sound files it decoded.
    int decodes() const;

private:
    // What a play request waits for: the sound it asked for plays, or why it does not.
    struct Start {
        QString error;
        AudioError::Cause cause = AudioError::Cause::other;
        WaitingCallers done;
    };

    void _supersede(const QString& reason);
    std::shared_ptr<Start> _begin(const PcmSound& sound, const QString& name);
    void _settle(const QString& error, AudioError::Cause cause = AudioError::Cause::other);
    void _releaseSettled();
    void _open();
    void _onConnection();
    void _onStream();
    void _lose(const QString& error);
    void _watch();

    QString _locate(const QString& asset) const;

    QStringList _folders;
    std::unique_ptr<SoundCache> _sounds;
    QTimer* _watchTimer = nullptr;
    std::unique_ptr<PulseConnection> _connection;
    std::unique_ptr<PulseStream> _stream;
    QElapsedTimer _streamAge;
    std::shared_ptr<Start> _start;                 // the request of the sound last begun, until it settles
    std::vector<std::shared_ptr<Start>> _settled;  // settled, their callers not yet gone on
    PcmSound _sound;                               // the sound last begun
    PcmSound _tone;                                // drawn on first use
    QString _name;                                 // its asset name, for the log
    bool _wanted = false;
    bool _unheard = false;       // the last sound lost its output or found none
    bool _streamPlayed = false;  // the stream reached its output
    bool _serverSeen = false;    // the connection was ready since it last failed
    bool _looping = false;
    double _volume = 1.0;
    int _serverConnects = 0;
};

}  // namespace corvane::platform
