#pragma once

#include "platform/audio/alert_player.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace corvane::services {

enum class AudioPrimerState { idle, priming, unlocked, locked };

// One probe raced against its deadline; closed by whichever comes first.
class ProbeRace final : public QObject {
    Q_OBJECT

public:
    void close(std::exception_ptr failure);
    bool open() const { return _open; }
    std::exception_ptr failure() const { return _failure; }
    QTimer& deadline() { return _deadline; }

signals:
    void closed();

private:
    QTimer _deadline;
    bool _open = true;
    std::exception_ptr _failure;
};

// Finds out whether this computer can play the alert sound by playing a silent
// sound on the alert player; the main screen offers an enable-sound control
// while the state is locked. Never throws to its caller.
class AudioPrimer final : public QObject {
    Q_OBJECT

public:
    // How long a probe may take when the caller bounds the attempt.
    static constexpr std::chrono::milliseconds kDeadline{8000};
    static inline const QString kProbeAsset = QStringLiteral("sounds/silence.mp3");

    // `deadline` is for tests; the app keeps the default.
    explicit AudioPrimer(platform::AlertPlayer& player, std::chrono::milliseconds deadline = kDeadline,
                         QObject* parent = nullptr);
    ~AudioPrimer() override;

    AudioPrimerState state() const { return _state; }
    bool isDisposed() const { return _disposed; }

    // Plays the silent probe unless disposed, already unlocked or priming. With
    // any `timeout` the probe is raced against the deadline; without, the
    // attempt waits however long the probe takes.
    QCoro::Task<void> attempt(bool fromGesture, std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    void noteAlertSucceeded();
    void noteAlertFailed();
    // Hears from the player itself when a playing sound loses its output and when a sound
    // plays again after that (the alarm on an output that came back), until disposed: the
    // state follows as for an alert, so the "No alert sound" chip comes and goes with it.
    void followPlayer();
    // Fails a running probe at once; afterwards the state never changes.
    void dispose();

signals:
    void changed();

private:
    QCoro::Task<void> _probe();
    void _setState(AudioPrimerState state);

    platform::AlertPlayer& _player;
    std::chrono::milliseconds _deadline;
    AudioPrimerState _state = AudioPrimerState::idle;
    std::shared_ptr<ProbeRace> _race;
    bool _disposed = false;
    bool _following = false;
    platform::LifeToken _life;
};

}  // namespace corvane::services
