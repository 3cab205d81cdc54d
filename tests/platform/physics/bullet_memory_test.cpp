#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <LinearMath/btAlignedAllocator.h>

#include "platform/BlockPool.h"
#include "platform/physics/BulletMemory.h"

namespace wy {
namespace {

// Blocks Bullet took from its own allocator before the pool was installed, pooled blocks, blocks
// too large for the pool and blocks that need a wider alignment are each freed the way they were
// taken (a wrong free aborts, or the address sanitizer names it), and keep what was written.
TEST(BulletMemory, EveryKindOfBlockIsFreedTheWayItWasTaken) {
    btAlignedAllocSetCustomAligned(nullptr, nullptr);  // Bullet's own allocator
    void* before = btAlignedAlloc(96, 16);
    bt::UseBlockPool();
    const std::size_t live = PoolLiveBlocks();
    struct Case {
        std::size_t size;
        int alignment;
    };
    const Case cases[] = {{.size = 8, .alignment = 16},
                          {.size = 600, .alignment = 16},
                          {.size = 5000, .alignment = 16},
                          {.size = 64, .alignment = 64},
                          {.size = 200, .alignment = 4}};
    void* blocks[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        blocks[i] = btAlignedAlloc(cases[i].size, cases[i].alignment);
        ASSERT_NE(blocks[i], nullptr);
        const int wanted = cases[i].alignment < 16 ? 16 : cases[i].alignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % static_cast<unsigned>(wanted), 0u)
            << cases[i].size;
        std::memset(blocks[i], static_cast<int>(i + 1), cases[i].size);
    }
    std::memset(before, 0x5a, 96);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
        EXPECT_EQ(bytes[0], i + 1);
        EXPECT_EQ(bytes[cases[i].size - 1], i + 1);
        btAlignedFree(blocks[i]);
    }
    btAlignedFree(before);
    btAlignedFree(nullptr);
    EXPECT_EQ(PoolLiveBlocks(), live) << "every pooled block went back";
}

}  // namespace
}  // namespace wy
