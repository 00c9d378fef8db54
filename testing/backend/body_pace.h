// When a request body being read is cut. A body's whole deadline follows its declared size at a
// minimum rate a slow office uplink meets (a 2 MiB photo over 100 kbit/s is read), bounded; after
// a short grace what has come must keep up with that rate, and a body from which nothing came for
// a while is cut whatever it sent before, so a client dripping bytes holds nothing for long.
#pragma once

#include <QtGlobal>

namespace corvane::backend {

struct HttpLimits;

struct BodyPace {
    enum class Verdict { reading, late, tooSlow, stalled };

    // Where a body stands: times on one monotonic clock, in ms.
    struct Progress {
        qint64 startedMs = 0;   // its head was read
        qint64 lastByteMs = 0;  // its latest bytes came
        qint64 received = 0;
        qint64 expected = 0;  // the declared length
    };

    // The whole body's deadline, from its head: the time the minimum rate needs for its length
    // on top of the time a small body has, at most the longest a body is waited for.
    static qint64 wholeBodyMs(const HttpLimits& limits, qint64 expected);
    // The next moment it is cut unless more comes (its verdict then is not `reading`).
    static qint64 dueMs(const HttpLimits& limits, const Progress& progress);
    static Verdict verdictAt(const HttpLimits& limits, const Progress& progress, qint64 nowMs);
};

}  // namespace corvane::backend
