#pragma once
// HALVARD_ADDRESS_SANITIZER is defined in a build with AddressSanitizer, whichever
// compiler made it: gcc announces it with __SANITIZE_ADDRESS__, clang through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HALVARD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVARD_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(HALVARD_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif
