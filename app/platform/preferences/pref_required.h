#pragma once

#include "platform/preferences/pref_result.h"

#include <stdexcept>

namespace corvane::platform {

// In work nobody waits for (startUnawaited), a failed write becomes the exception its starter logs.
inline void throwIfNotStored(const PrefStatus& status) {
    if (!status) throw std::runtime_error(status.error().message.toStdString());
}

}  // namespace corvane::platform
