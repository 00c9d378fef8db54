/*
 * Finds the moment a body must be cut as the earliest of the whole-body, minimum-rate and stall
 * deadlines; a rate or stall limit of zero switches its own off. verdictAt asks dueMs first and
 * only then works out which one passed, so the two must use the same formulas.
 */
#include "backend/body_pace.h"

#include "backend/http_server.h"

#include <algorithm>

namespace corvane::backend {

qint64 BodyPace::wholeBodyMs(const HttpLimits& limits, qint64 expected) {
    qint64 ms = limits.bodyTimeoutMs;
    // With a base of 5000 ms and 1000 bytes per second, 2000 bytes get 7000 ms.
    if (limits.minBodyBytesPerSecond > 0) ms += std::max<qint64>(expected, 0) * 1000 / limits.minBodyBytesPerSecond;
    // A maximum below the base timeout counts as the base.
    return std::min<qint64>(ms, std::max<qint64>(limits.maxBodyTimeoutMs, limits.bodyTimeoutMs));
}

qint64 BodyPace::dueMs(const HttpLimits& limits, const Progress& p) {
    qint64 due = p.startedMs + wholeBodyMs(limits, p.expected);
    // Behind the minimum rate once what has come is less than the rate asks by then.
    if (limits.minBodyBytesPerSecond > 0)
        due = std::min(due, p.startedMs + limits.bodyGraceMs + p.received * 1000 / limits.minBodyBytesPerSecond);
    if (limits.bodyStallMs > 0) due = std::min(due, std::max(p.startedMs, p.lastByteMs) + limits.bodyStallMs);
    return due;
}

BodyPace::Verdict BodyPace::verdictAt(const HttpLimits& limits, const Progress& p, qint64 nowMs) {
    if (p.received >= p.expected || nowMs < dueMs(limits, p)) return Verdict::reading;
    if (nowMs - p.startedMs >= wholeBodyMs(limits, p.expected)) return Verdict::late;
    if (limits.bodyStallMs > 0 && nowMs - std::max(p.startedMs, p.lastByteMs) >= limits.bodyStallMs)
        return Verdict::stalled;
    return Verdict::tooSlow;
}

}  // namespace corvane::backend
