#pragma once

// The bytes the process's heap hands out now: a session's share is the
// difference across its opening or its closing.

#include "support/address_sanitizer.h"

#include <QtGlobal>

#include <cstddef>

#if defined(CORVANE_ADDRESS_SANITIZER)
// GCC ships no sanitizer headers; the function is in the sanitizer's runtime.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace corvane::officeday {

inline qint64 heapInUse() {
#if defined(CORVANE_ADDRESS_SANITIZER)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

}  // namespace corvane::officeday
