#include "platform/physics/BulletMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <LinearMath/btAlignedAllocator.h>

#include "platform/BlockPool.h"

namespace wy::bt {
namespace {

// A pooled block is the pool's block with 16 bytes before what Bullet gets: the first 8 hold
// the size the pool was asked for, the last 8 this mark. Bullet's own allocator keeps the
// address malloc gave there, which is even.
constexpr std::uint64_t kMark = 0x9e3779b97f4a7c15ull;
static_assert(kMark % 2 == 1);

std::uint64_t WordBefore(const void* p) {
    std::uint64_t word;
    std::memcpy(&word, static_cast<const unsigned char*>(p) - sizeof word, sizeof word);
    return word;
}

// Bullet's default for what the pool cannot align: malloc, the address it gave kept just
// before the aligned block.
void* AlignedHeap(std::size_t size, int alignment) {
    const auto align = static_cast<std::uintptr_t>(alignment);
    auto* real = static_cast<unsigned char*>(std::malloc(size + sizeof(void*) + align - 1));
    if (!real) return nullptr;
    const auto at =
        (reinterpret_cast<std::uintptr_t>(real) + sizeof(void*) + align - 1) & ~(align - 1);
    auto* block = reinterpret_cast<unsigned char*>(at);
    std::memcpy(block - sizeof(void*), &real, sizeof(void*));
    return block;
}

void* Allocate(std::size_t size, int alignment) {
    // Pool blocks are 16-aligned, as Bullet asks (always 16 in practice).
    if (alignment > static_cast<int>(kBlockLead)) return AlignedHeap(size, alignment);
    const std::size_t pooled = size + kBlockLead;
    auto* raw = static_cast<unsigned char*>(PoolAllocate(pooled));
    std::memcpy(raw, &pooled, sizeof pooled);
    std::memcpy(raw + kBlockLead - sizeof kMark, &kMark, sizeof kMark);
    return raw + kBlockLead;
}

void Free(void* block) {
    if (!block) return;
    const std::uint64_t word = WordBefore(block);
    if (word == kMark) {
        auto* raw = static_cast<unsigned char*>(block) - kBlockLead;
        std::size_t pooled;
        std::memcpy(&pooled, raw, sizeof pooled);
        PoolFree(raw, pooled);
        return;
    }
    void* real;
    std::memcpy(&real, static_cast<unsigned char*>(block) - sizeof(void*), sizeof(void*));
    std::free(real);
}

}  // namespace

void UseBlockPool() {
    btAlignedAllocSetCustomAligned(&Allocate, &Free);
}

}  // namespace wy::bt
