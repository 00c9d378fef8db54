#pragma once

// Shared helpers of the fuzz targets.

#include "models/core/json_read.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Writing must never throw, whatever text the record holds.
inline void dumpAll(const models::Json& json) {
    (void)json.dump(-1, ' ', false, models::Json::error_handler_t::strict);
}

}  // namespace corvane::fuzz
