#pragma once
// Memory for the runtime's large blocks (the tween and routine id tables, the block pool's
// regions): a block of 1 MB or more is mapped on its own, in whole huge pages of 2 MB, aligned to
// one and marked for huge pages where the system offers them, so that looking up one of 100,000
// ids seldom walks the page tables; a smaller block is heap memory. Where huge pages are off the
// mapping still works, with small pages. Every block starts on a cache line. Under the address
// sanitizer every block is heap memory.

#include <cstddef>

namespace wy {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

void* HugePageAllocate(std::size_t bytes);
void HugePageFree(void* p, std::size_t bytes) noexcept;

// An allocator on HugePageAllocate, for a std::vector of table slots.
template <typename T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
    static_assert(alignof(T) <= 64);
    T* allocate(std::size_t n) { return static_cast<T*>(HugePageAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { HugePageFree(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace wy
