#pragma once
// WY_ADDRESS_SANITIZER is defined in a build under the address sanitizer (clang or GCC). The
// runtime's own allocators (the block pool, huge pages, the save reader's record blocks) then
// hand out plain heap blocks or poison what they take back, so that the sanitizer still sees a
// use after free in what they hold.

#if defined(__SANITIZE_ADDRESS__)
#define WY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WY_ADDRESS_SANITIZER 1
#endif
#endif
