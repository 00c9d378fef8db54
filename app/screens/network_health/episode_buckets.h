#pragma once

#include <QDateTime>
#include <QList>

#include <array>

namespace corvane::screens {

// Twelve five-minute counters of reconnect episodes over the last hour: index 11
// holds the newest five minutes, index 0 the span from 55 to 60 minutes ago.
// Episodes an hour old or more, and episodes dated after `now`, are not counted.
std::array<int, 12> bucketEpisodes(const QList<QDateTime>& starts, const QDateTime& now);

}  // namespace corvane::screens
