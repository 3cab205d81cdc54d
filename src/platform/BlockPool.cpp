#include "platform/BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "platform/AddressSanitizer.h"
#include "platform/HugePages.h"

namespace wy {

#ifndef WY_ADDRESS_SANITIZER
namespace {

// A block carries nothing but what it was asked for: its size class comes from the size it is
// freed with, and its pool from the line at the start of its chunk (chunks are aligned to their
// size), so a block of 64 bytes fills one cache line and freeing one reads no bytes before it.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;  // blocks of 16 to 1,024 bytes
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kChunkHead = 64;          // the chunk's own line: its pool and class
constexpr std::size_t kKeptBytes = 256 * 1024;  // a pool holding no more keeps its chunks
// Chunks are cut from regions of 2 MB aligned to 2 MB, which the kernel may back with one huge
// page each (madvise): a pass over a hundred thousand objects then needs a few dozen TLB
// entries, not one per 4 KB page. Where no region can be mapped, chunks come from the heap.
constexpr std::size_t kRegionBytes = kHugePageBytes;
static_assert(kRegionBytes % kChunkBytes == 0);

class Pool;
struct ChunkHead {
    Pool* pool;
    std::size_t klass;
};
struct FreeBlock {
    FreeBlock* next;
};

ChunkHead* ChunkOf(const void* p) {
    return reinterpret_cast<ChunkHead*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunkBytes - 1));
}

class Pool {
  public:
    // With huge-page regions (the pool thread's) or with chunks from the heap (the others').
    constexpr explicit Pool(bool regions) : useRegions_(regions) {}

    // The class of a block of `size` bytes, or 0 when it is too large to pool.
    static std::size_t ClassOf(std::size_t size) {
        const std::size_t k = (std::max<std::size_t>(size, 1) + kGrain - 1) / kGrain;
        return k <= kClasses ? k : 0;
    }

    void* Allocate(std::size_t klass) {
        FreeBlock* b = free_[klass - 1];
        if (!b && remote_.load(std::memory_order_acquire)) {
            TakeRemote();
            b = free_[klass - 1];
        }
        if (!b) [[unlikely]]
            b = Refill(klass);
        free_[klass - 1] = b->next;
        ++live_;
        return b;
    }
    // On the thread that owns this pool (or under its lock).
    void Free(void* p, std::size_t klass) {
        Push(p, klass);
        if (remote_.load(std::memory_order_acquire)) [[unlikely]]
            TakeRemote();
        if (--live_ == 0 && chunkBytes_ > kKeptBytes) [[unlikely]]
            Release();
    }
    // On any other thread: the owner takes it back when it next frees one or runs short.
    void FreeRemote(void* p) {
        std::lock_guard lock(remoteMutex_);
        auto* b = static_cast<FreeBlock*>(p);
        b->next = remoteList_;
        remoteList_ = b;
        remote_.store(true, std::memory_order_release);
    }
    std::size_t live() const { return live_; }
    std::size_t chunkBytes() const { return chunkBytes_; }

  private:
    void Push(void* p, std::size_t klass) {
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free_[klass - 1];
        free_[klass - 1] = b;
    }
    // Cuts a fresh chunk into blocks, listed so that they are handed out in address order.
    [[gnu::noinline]] FreeBlock* Refill(std::size_t klass) {
        const std::size_t size = klass * kGrain;
        unsigned char* chunk = NewChunk();
        chunkBytes_ += kChunkBytes;
        auto* head = reinterpret_cast<ChunkHead*>(chunk);
        head->pool = this;
        head->klass = klass;
        const std::size_t n = (kChunkBytes - kChunkHead) / size;
        FreeBlock* first = nullptr;
        for (std::size_t i = n; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + kChunkHead + i * size);
            b->next = first;
            first = b;
        }
        return first;
    }
    [[gnu::noinline]] void TakeRemote() {
        FreeBlock* list;
        {
            std::lock_guard lock(remoteMutex_);
            list = remoteList_;
            remoteList_ = nullptr;
            remote_.store(false, std::memory_order_relaxed);
        }
        while (list) {
            FreeBlock* next = list->next;
            Push(list, ChunkOf(list)->klass);
            --live_;
            list = next;
        }
    }
    unsigned char* NewChunk() {
        if (useRegions_ && regionNext_ == regionEnd_) MapRegion();
        if (regionNext_ != regionEnd_) {
            unsigned char* chunk = regionNext_;
            regionNext_ += kChunkBytes;
            return chunk;
        }
        auto* chunk = static_cast<unsigned char*>(
            ::operator new (kChunkBytes, std::align_val_t{kChunkBytes}));
        heapChunks_.push_back(chunk);
        return chunk;
    }
    // A region of its own in one huge page where the system offers them; none when mapping
    // fails or gives a region its chunks cannot be aligned in (the chunks then come from the
    // heap).
    void MapRegion() {
        unsigned char* region;
        try {
            region = static_cast<unsigned char*>(HugePageAllocate(kRegionBytes));
        } catch (const std::bad_alloc&) {
            useRegions_ = false;
            return;
        }
        if (reinterpret_cast<std::uintptr_t>(region) % kChunkBytes != 0) {
            HugePageFree(region, kRegionBytes);
            useRegions_ = false;
            return;
        }
        regions_.push_back(region);
        regionNext_ = region;
        regionEnd_ = region + kRegionBytes;
    }
    [[gnu::noinline]] void Release() {
        for (auto* r : regions_) HugePageFree(r, kRegionBytes);
        regions_.clear();
        regionNext_ = regionEnd_ = nullptr;
        for (auto* c : heapChunks_) ::operator delete (c, std::align_val_t{kChunkBytes});
        heapChunks_.clear();
        chunkBytes_ = 0;
        for (auto& f : free_) f = nullptr;
    }

    bool useRegions_;
    FreeBlock* free_[kClasses] = {};
    std::vector<unsigned char*> regions_;
    unsigned char* regionNext_ = nullptr;  // the current region's chunks not yet cut
    unsigned char* regionEnd_ = nullptr;
    std::vector<unsigned char*> heapChunks_;
    std::size_t chunkBytes_ = 0;
    std::size_t live_ = 0;
    std::mutex remoteMutex_;
    FreeBlock* remoteList_ = nullptr;
    std::atomic<bool> remote_{false};
};

// Made before any code runs and never destroyed (blocks may be freed during the program's
// exit): the pool thread's pool, and the one every other thread shares under a lock (little
// used: the runtime's objects live on the main thread).
template <bool kRegions>
union Forever {
    Pool pool;
    constexpr Forever() : pool(kRegions) {}
    ~Forever() {}
};
constinit Forever<true> g_main;
constinit Forever<false> g_shared;
constinit std::mutex g_sharedMutex;

Pool& ThePool() {
    return g_main.pool;
}

std::atomic<bool> g_claimed{false};
// Whether this thread is the pool's: unknown until it first asks.
enum class Side : uint8_t { Unknown, Pool, Shared };
thread_local Side t_side = Side::Unknown;

[[gnu::noinline]] bool ClaimPool() {
    bool expected = false;
    t_side = g_claimed.compare_exchange_strong(expected, true) ? Side::Pool : Side::Shared;
    return t_side == Side::Pool;
}
inline bool OnPoolThread() {
    const Side side = t_side;
    if (side == Side::Unknown) [[unlikely]]
        return ClaimPool();
    return side == Side::Pool;
}

}  // namespace
#endif

#ifdef WY_ADDRESS_SANITIZER

void* PoolAllocate(std::size_t size) {
    return ::operator new(size);
}
void PoolFree(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
std::size_t PoolLiveBlocks() {
    return 0;
}
std::size_t PoolChunkBytes() {
    return 0;
}

#else

namespace {

// A block for a thread that has not asked before, or for one that is not the pool's.
[[gnu::noinline]] void* AllocateElsewhere(std::size_t klass) {
    if (OnPoolThread()) return ThePool().Allocate(klass);
    std::lock_guard lock(g_sharedMutex);
    return g_shared.pool.Allocate(klass);
}

// A block of the pool thread's pool freed elsewhere, or one of the shared pool.
[[gnu::noinline]] void FreeElsewhere(void* p, std::size_t klass, Pool* pool) {
    if (pool == &ThePool()) {
        if (OnPoolThread())
            pool->Free(p, klass);
        else
            pool->FreeRemote(p);
    } else {
        std::lock_guard lock(g_sharedMutex);
        pool->Free(p, klass);
    }
}

}  // namespace

void* PoolAllocate(std::size_t size) {
    const std::size_t klass = Pool::ClassOf(size);
    if (!klass) [[unlikely]]
        return ::operator new(size);
    if (t_side == Side::Pool) [[likely]]
        return ThePool().Allocate(klass);
    return AllocateElsewhere(klass);
}

void PoolFree(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t klass = Pool::ClassOf(size);
    if (!klass) [[unlikely]] {
        ::operator delete(p);
        return;
    }
    Pool* pool = ChunkOf(p)->pool;
    if (pool == &ThePool() && t_side == Side::Pool) [[likely]] {
        pool->Free(p, klass);
        return;
    }
    FreeElsewhere(p, klass, pool);
}

std::size_t PoolLiveBlocks() {
    return ThePool().live();
}
std::size_t PoolChunkBytes() {
    return ThePool().chunkBytes();
}

#endif

}  // namespace wy
