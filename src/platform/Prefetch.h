#pragma once
// Asking for memory ahead of use: a pass over a long list that knows its next items asks for
// their lines a few items ahead, so that their reads overlap instead of waiting for memory one
// after the other. Only a hint: nothing is read or changed.

#include <cstddef>

namespace wy {

inline void Prefetch(const void* p) {
    __builtin_prefetch(p, 1, 3);
}
// The cache lines of the `bytes` from p on.
inline void PrefetchSpan(const void* p, std::size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t at = 0; at < bytes; at += 64) Prefetch(b + at);
    Prefetch(b + bytes - 1);
}

}  // namespace wy
