#include "platform/HugePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/AddressSanitizer.h"

namespace wy {

namespace {

constexpr std::size_t kLine = 64;

bool Mapped(std::size_t bytes) {
#ifdef WY_ADDRESS_SANITIZER
    (void)bytes;
    return false;
#else
    return bytes >= kHugePageBytes / 2;  // half a huge page or more: the rest is little
#endif
}

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

}  // namespace

void* HugePageAllocate(std::size_t bytes) {
    if (!Mapped(bytes)) return ::operator new (bytes, std::align_val_t{kLine});
    const std::size_t size = Rounded(bytes);
    // Map one huge page more than asked and give back the ends, so the block starts on a
    // huge page boundary.
    void* raw = mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t end = start + size + kHugePageBytes;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    auto* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);  // refused where huge pages are off: small pages then
#endif
    return p;
}

void HugePageFree(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (!Mapped(bytes)) {
        ::operator delete (p, std::align_val_t{kLine});
        return;
    }
    munmap(p, Rounded(bytes));
}

}  // namespace wy
