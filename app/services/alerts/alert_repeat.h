#pragma once

#include "platform/timers/timer_source.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::services {

// The alert sound's repeat: four more plays, 6 s apart, for one page. Each tick
// first asks whether that page is still the one that may sound (incoming, not
// an emergency); when it is not, or no repeats are left, the repeat ends. So a
// page nobody answers sounds at 0, 6, 12, 18 and 24 s, and taking it down ends
// the repeat at the next tick.
class AlertRepeat final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kInterval{6000};
    static constexpr int kRepeats = 4;

    using StillSounds = std::function<bool(const QString& signalId)>;

    explicit AlertRepeat(StillSounds stillSounds, std::shared_ptr<platform::TimerSource> timers = {},
                         QObject* parent = nullptr);
    ~AlertRepeat() override;

    // Replaces any running repeat.
    void start(const QString& signalId);
    void cancel();

    bool isRunning() const { return !_signalId.isEmpty(); }
    const QString& signalId() const { return _signalId; }
    int repeatsLeft() const { return _left; }

signals:
    // Play the page's alert again.
    void repeatDue(const QString& signalId);

private:
    void _tick();

    StillSounds _stillSounds;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _stop;
    QString _signalId;
    int _left = 0;
};

}  // namespace corvane::services
