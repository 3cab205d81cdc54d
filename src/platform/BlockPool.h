#pragma once
// Small blocks for what the runtime makes and drops by the thousand (objects, their components
// and lists, routine frames): blocks of one size class are cut from large chunks in the order
// they are asked for and given back to a free list, not through malloc, so what was made
// together lies together and freeing a block touches the block alone. A block holds only what
// was asked for (no header before it): it is freed with the size it was asked with, which
// names its class, and the line at the start of its chunk names its pool. When every pooled
// block is back, the chunks go back in one go (a pool that held little keeps its chunks). The
// chunks are cut from 2 MB regions that the kernel may back with huge pages, so a pass over
// many objects needs few TLB entries; where no such region can be mapped they come from the
// heap.
//
// Blocks come from the pool of the first thread that asks for one (the main thread); the other
// threads share a second pool under a lock, and a block freed on a thread that is not its
// pool's is handed back to its pool, so either can free either. Under the address sanitizer the
// pool is off and every block is a heap block, so a use after free is still caught.

#include <cstddef>
#include <memory>

namespace wy {

void* PoolAllocate(std::size_t size);
// `size` is the size the block was asked for with.
void PoolFree(void* p, std::size_t size) noexcept;
// Blocks handed out and not yet given back, and bytes the pool holds in chunks (tests).
std::size_t PoolLiveBlocks();
std::size_t PoolChunkBytes();

// An allocator on the pool, for std::allocate_shared: objects and their components are made
// in the pool, with their reference counts beside them.
template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    // Blocks are aligned as operator new aligns; a type that asks for more goes to the heap.
    static constexpr bool kPooled = alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    T* allocate(std::size_t n) {
        if constexpr (kPooled)
            return static_cast<T*>(PoolAllocate(n * sizeof(T)));
        else
            return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (kPooled)
            PoolFree(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace wy
