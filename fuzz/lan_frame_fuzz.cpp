// Hostile bytes through the local-network stream reader, opening and decoding.

#include "lan_frame_harness.h"

namespace corvane::fuzz::lan_frame_fuzz {

int run(const uint8_t* data, size_t size) {
    corvane::fuzz::lanFrameFuzzOne(data, size);
    return 0;
}

}  // namespace corvane::fuzz::lan_frame_fuzz
