/*
 * Turns the start times of episodes into per-slot counts by dividing their age by the slot length.
 */
#include "screens/network_health/episode_buckets.h"

namespace corvane::screens {

std::array<int, 12> bucketEpisodes(const QList<QDateTime>& starts, const QDateTime& now) {
    constexpr qint64 kSlotMs = 5 * 60 * 1000;
    constexpr qint64 kHourMs = 12 * kSlotMs;
    std::array<int, 12> counts{};
    for (const QDateTime& start : starts) {
        const qint64 age = start.msecsTo(now);
        if (age < 0 || age >= kHourMs) continue;
        // An age of 7 minutes gives 420000 / 300000 = 1, so counter 10 goes up; the range check
        // above keeps the index within 0 to 11.
        ++counts[std::size_t(11 - age / kSlotMs)];
    }
    return counts;
}

}  // namespace corvane::screens
