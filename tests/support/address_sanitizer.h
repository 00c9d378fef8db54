#pragma once

// CORVANE_ADDRESS_SANITIZER is defined when AddressSanitizer is built in: GCC says so with
// __SANITIZE_ADDRESS__, clang (before 15) only through __has_feature.

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ADDRESS_SANITIZER 1
#endif
#endif
