#pragma once

// The one moment every shot is taken at, so clocks, ages and dates read the
// same on every run: 2026-03-02 10:00:00 UTC, as the card samples.

#include "models/core/timestamp.h"
#include "platform/net_time.h"

#include <QDateTime>

#include <memory>

namespace corvane::shots {

inline constexpr qint64 kShotNowMs = 1772445600000;

inline models::Timestamp shotNow() { return models::Timestamp::fromMSecs(kShotNowMs); }

inline QDateTime shotDateTime() { return QDateTime::fromMSecsSinceEpoch(kShotNowMs); }

// A network clock stopped at the shots' moment.
inline std::shared_ptr<platform::NetTime> shotNetTime() {
    return std::make_shared<platform::NetTime>(
        [] { return platform::NetTime::TimePoint(std::chrono::milliseconds(kShotNowMs)); });
}

}  // namespace corvane::shots
