// ORVEXWS_ADDRESS_SANITIZER is defined where the build runs under AddressSanitizer: GCC says so
// with __SANITIZE_ADDRESS__, clang with __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ORVEXWS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEXWS_ADDRESS_SANITIZER 1
#endif
#endif
