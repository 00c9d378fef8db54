#pragma once

// The bytes the process's heap hands out now: a session's share is the
// difference across its opening or its closing.

#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace corvane::officeday {

inline qint64 heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

}  // namespace corvane::officeday
