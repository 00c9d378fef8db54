// Hostile bytes through the local-network stream reader, opening and decoding.

#include "lan_frame_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    corvane::fuzz::lanFrameFuzzOne(data, size);
    return 0;
}
