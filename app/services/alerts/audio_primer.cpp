/*
 * Plays a probe sound and turns its outcome into an unlocked or locked state. attempt() starts the
 * probe on its own and waits on a shared ProbeRace, which the probe's end, the deadline or
 * dispose() closes. The first close decides the failure that attempt() reads when it resumes.
 * Reports from alerts and from the player set the state directly, even while a probe is out.
 */
#include "services/alerts/audio_primer.h"

#include "platform/bounded_task.h"
#include "platform/unawaited_task.h"
#include "services/alerts/alert_errors.h"
#include "services/alerts/alerts_log.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <utility>

namespace corvane::services {

namespace {

// Runs the probe to its end on its own and closes the race when it is still open.
QCoro::Task<void> runProbe(QCoro::Task<void> probe, std::weak_ptr<ProbeRace> weak) {
    std::exception_ptr failure;
    try {
        co_await std::move(probe);
    } catch (...) {
        failure = std::current_exception();
    }
    if (const auto race = weak.lock()) race->close(failure);
}

}  // namespace

void ProbeRace::close(std::exception_ptr failure) {
    // Later closers stop here, so a probe that ends after the deadline cannot replace the
    // TimeoutError.
    if (!_open) return;
    _open = false;
    // Stored before closed() is emitted, since the waiting attempt reads failure() on resuming.
    _failure = failure;
    _deadline.stop();
    emit closed();
}

AudioPrimer::AudioPrimer(platform::AlertPlayer& player, std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent), _player(player), _deadline(deadline) {}

AudioPrimer::~AudioPrimer() {
    // Ended before dispose(), which may resume a waiting attempt() on the spot; that attempt must
    // then leave without touching members.
    _life.end();
    dispose();
}

QCoro::Task<void> AudioPrimer::_probe() {
    _player.setLooping(false);
    QCoro::Task<void> playing = _player.play(kProbeAsset);
    co_await std::move(playing);
}

QCoro::Task<void> AudioPrimer::attempt(bool fromGesture, std::optional<std::chrono::milliseconds> timeout) {
    if (_disposed || _state == AudioPrimerState::unlocked || _state == AudioPrimerState::priming) co_return;
    _setState(AudioPrimerState::priming);

    const auto race = std::make_shared<ProbeRace>();
    _race = race;
    if (timeout) {
        race->deadline().setSingleShot(true);
        // Held weakly because the connection belongs to the race's own timer: a shared pointer in
        // it would keep the race alive.
        const std::weak_ptr<ProbeRace> weak = race;
        QObject::connect(&race->deadline(), &QTimer::timeout, race.get(), [weak] {
            if (const auto r = weak.lock())
                r->close(std::make_exception_ptr(platform::TimeoutError("audio probe did not resolve")));
        });
        race->deadline().start(_deadline);
    }
    const platform::LifeWatch life = _life.watch();
    platform::startUnawaited(runProbe(_probe(), race), QStringLiteral("audio primer: runProbe"));
    // A probe can finish before startUnawaited() returns; closed() has then already been emitted
    // and waiting for it would never end.
    if (race->open()) co_await qCoro(race.get(), &ProbeRace::closed);

    // The race is over whatever its outcome. Disposal closes it, also from the
    // destructor, so the primer may be gone by the time this resumes.
    race->deadline().stop();
    if (!life.alive()) co_return;
    // noteAlertFailed() during a probe lets a second attempt start, and its newer race must stay
    // in place.
    if (_race == race) _race.reset();
    const std::exception_ptr failure = race->failure();
    if (!failure) {
        // An alert's result that arrived during the probe wins: the probe sets the state only
        // while it is still priming.
        if (_state == AudioPrimerState::priming) _setState(AudioPrimerState::unlocked);
        co_return;
    }
    const AlertErrorText e = describeAlertError(failure);
    qCWarning(lcPrimer).noquote() << QStringLiteral("Corvane: audio primer failed (fromGesture=%1, %2): %3")
                                         .arg(fromGesture ? QStringLiteral("true") : QStringLiteral("false"), e.type,
                                              e.message);
    if (_state == AudioPrimerState::priming) _setState(AudioPrimerState::locked);
}

void AudioPrimer::noteAlertSucceeded() { _setState(AudioPrimerState::unlocked); }

void AudioPrimer::noteAlertFailed() { _setState(AudioPrimerState::locked); }

void AudioPrimer::followPlayer() {
    if (_disposed) return;
    _following = true;
    _player.setOutputListener([this](bool audible) {
        if (audible)
            noteAlertSucceeded();
        else
            noteAlertFailed();
    });
}

void AudioPrimer::dispose() {
    if (_disposed) return;
    _disposed = true;
    // The listener captures this, so it is taken off the player, but only if followPlayer() had
    // set it.
    if (std::exchange(_following, false)) _player.setOutputListener({});
    if (const auto race = std::exchange(_race, nullptr)) {
        race->deadline().stop();
        race->close(std::make_exception_ptr(PrimerDisposedError("audio primer disposed mid-probe")));
    }
}

void AudioPrimer::_setState(AudioPrimerState state) {
    if (_disposed || _state == state) return;
    _state = state;
    emit changed();
}

}  // namespace corvane::services
