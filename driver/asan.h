// TIXA_ASAN is defined in builds under AddressSanitizer, whose reports and
// leak checks some code makes way for.
#pragma once

// gcc says __SANITIZE_ADDRESS__ under AddressSanitizer, clang __has_feature
#if defined(__SANITIZE_ADDRESS__)
#define TIXA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIXA_ASAN 1
#endif
#endif
