#pragma once

// An alert player that plays, fails or holds its start until the test lets go.

#include "platform/audio/alert_player.h"
#include "support/wait_until.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringList>

namespace corvane::testing {

class FakeAlertPlayer final : public QObject, public platform::AlertPlayer {
    Q_OBJECT

public:
    enum class Mode { plays, fails, holds };
    static inline const QString kTone = QStringLiteral("(alarm tone)");

    Mode mode = Mode::plays;
    // These sound files are missing: playing one fails as a missing file does.
    QStringList missing;
    QStringList played;
    // Asked to keep ready.
    QStringList kept;
    bool looping = true;
    double volume = 0.0;
    int stops = 0;
    // A sound started and not stopped since.
    bool playing = false;
    int held = 0;  // starts waiting for `release`

    QCoro::Task<void> play(QString asset) override {
        played.append(asset);
        playing = true;
        if (missing.contains(asset))
            throw platform::AudioError(QStringLiteral("sound file not found: ") + asset,
                                       platform::AudioError::Cause::file);
        if (mode == Mode::fails) throw platform::AudioError(QStringLiteral("no audio output device"));
        if (mode == Mode::holds) {
            ++held;
            const QString error = co_await qCoro(this, &FakeAlertPlayer::release);
            --held;
            if (!error.isEmpty()) throw platform::AudioError(error);
        }
    }
    QCoro::Task<void> playAlarmTone() override { return play(kTone); }
    bool keepReady(QString asset) override {
        kept.append(asset);
        return !missing.contains(asset);
    }
    // Lets every held start go and waits until each has resumed, so no wait outlives the test.
    bool releaseHeld(const QString& error = {}) {
        emit release(error);
        return waitUntil([this] { return held == 0; });
    }
    void stop() override {
        ++stops;
        playing = false;
    }
    void setLooping(bool value) override { looping = value; }
    // What the real player tells when the output of its sound goes, or comes back to a
    // sound still wanted.
    void outputChanged(bool audible) const { _tellOutput(audible); }
    void setVolume(double value) override { volume = value; }

signals:
    // Ends a held start: empty plays, anything else fails with that text.
    void release(const QString& error);
};

}  // namespace corvane::testing
