// The runtime's block pool: blocks of every size keep their bytes apart, every block comes back
// whichever thread frees it, and the chunks go back to the heap once every block is back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/BlockPool.h"

namespace wy {
namespace {

struct Block {
    unsigned char* p;
    std::size_t size;
};

// Fills each block with a byte of its own and checks them all afterwards, so blocks that
// overlap, or a header written over a neighbour, show as a wrong byte.
void FillAndCheck(std::vector<Block>& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
        std::memset(blocks[i].p, static_cast<int>(i % 251), blocks[i].size);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i].p) % 16, 0u) << blocks[i].size;
        for (std::size_t b = 0; b < blocks[i].size; ++b)
            ASSERT_EQ(blocks[i].p[b], i % 251) << "block " << i << " of " << blocks[i].size;
    }
}

TEST(BlockPoolTest, BlocksOfEverySizeKeepApartAndAllComeBack) {
    ASSERT_EQ(PoolLiveBlocks(), 0u) << "nothing else in this program uses the pool";
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round)
        for (std::size_t size = 1; size <= 1100; size += 7)
            blocks.push_back({static_cast<unsigned char*>(PoolAllocate(size)), size});
    FillAndCheck(blocks);
    for (std::size_t i = 0; i < blocks.size(); i += 2) PoolFree(blocks[i].p, blocks[i].size);
    // Freed blocks are taken again, and still keep apart from those that stayed.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].p = static_cast<unsigned char*>(PoolAllocate(blocks[i].size));
    FillAndCheck(blocks);
    for (auto& b : blocks) PoolFree(b.p, b.size);
    EXPECT_EQ(PoolLiveBlocks(), 0u);
}

TEST(BlockPoolTest, ChunksGoBackOnceEveryBlockIsBack) {
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) blocks.push_back(PoolAllocate(48));
    if (PoolChunkBytes() == 0) {
        for (auto* p : blocks) PoolFree(p, 48);
        GTEST_SKIP() << "the pool is off in this build (heap blocks)";
    }
    EXPECT_GE(PoolChunkBytes(), 20000u * 48);
    for (std::size_t i = 1; i < blocks.size(); ++i) PoolFree(blocks[i], 48);
    EXPECT_GT(PoolChunkBytes(), 0u) << "one block is still out";
    PoolFree(blocks[0], 48);
    EXPECT_EQ(PoolChunkBytes(), 0u);
    EXPECT_EQ(PoolLiveBlocks(), 0u);
}

TEST(BlockPoolTest, BlocksFreedOnAnotherThreadComeBack) {
    std::vector<void*> mine;
    for (int i = 0; i < 1000; ++i) mine.push_back(PoolAllocate(100));
    std::vector<void*> theirs;
    std::thread other([&] {
        for (auto* p : mine) PoolFree(p, 100);  // the pool's blocks, freed over here
        for (int i = 0; i < 1000; ++i) theirs.push_back(PoolAllocate(100));  // the shared pool
    });
    other.join();
    for (auto* p : theirs) {
        std::memset(p, 0xab, 100);
        PoolFree(p, 100);
    }
    // The pool takes the blocks freed elsewhere back when it next needs one.
    std::vector<void*> again;
    for (int i = 0; i < 1000; ++i) again.push_back(PoolAllocate(100));
    for (auto* p : again) PoolFree(p, 100);
    EXPECT_EQ(PoolLiveBlocks(), 0u);
}

}  // namespace
}  // namespace wy
