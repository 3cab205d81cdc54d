#include "platform/BlockPool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "platform/HugePages.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WY_POOL_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WY_POOL_OFF 1
#endif

namespace wy {

#ifndef WY_POOL_OFF
namespace {

// Each block starts with a header naming its size class (0: a heap block of its own), so a
// block is freed rightly whichever thread frees it.
constexpr std::size_t kHeader = kPoolHeaderBytes;
constexpr std::size_t kGrain = 32;
constexpr std::size_t kClasses = 32;  // blocks of 32 to 1,024 bytes, header included
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kKeptBytes = 256 * 1024;  // a pool holding no more keeps its chunks
// Chunks are cut from regions of 2 MB aligned to 2 MB, which the kernel may back with one huge
// page each (madvise): a pass over a hundred thousand objects then needs a few dozen TLB
// entries, not one per 4 KB page. Where no region can be mapped, chunks come from the heap.
constexpr std::size_t kRegionBytes = kHugePageBytes;

struct Header {
    uint32_t klass;
};
struct FreeBlock {
    FreeBlock* next;
};

void* HeapBlock(std::size_t size) {
    auto* raw = static_cast<unsigned char*>(::operator new(size + kHeader));
    reinterpret_cast<Header*>(raw)->klass = 0;
    return raw + kHeader;
}

class Pool {
  public:
    // The class of a block of `size` bytes, or 0 when it is too large to pool.
    static std::size_t ClassOf(std::size_t size) {
        const std::size_t k = (size + kHeader + kGrain - 1) / kGrain;
        return k <= kClasses ? k : 0;
    }

    void* Allocate(std::size_t klass) {
        FreeBlock* b = free_[klass - 1];
        if (!b && remote_.load(std::memory_order_acquire)) {
            TakeRemote();
            b = free_[klass - 1];
        }
        if (!b) b = Refill(klass);
        free_[klass - 1] = b->next;
        ++live_;
        auto* raw = reinterpret_cast<unsigned char*>(b);
        reinterpret_cast<Header*>(raw)->klass = static_cast<uint32_t>(klass);
        return raw + kHeader;
    }
    // On the pool's thread.
    void Free(unsigned char* raw, std::size_t klass) {
        Push(raw, klass);
        if (remote_.load(std::memory_order_acquire)) TakeRemote();
        if (--live_ == 0 && chunkBytes_ > kKeptBytes) Release();
    }
    // On any other thread: the pool's thread takes it back when it next frees one or runs
    // short.
    void FreeRemote(unsigned char* raw) {
        std::lock_guard lock(remoteMutex_);
        auto* b = reinterpret_cast<FreeBlock*>(raw + kHeader);
        b->next = remoteList_;
        remoteList_ = b;
        remote_.store(true, std::memory_order_release);
    }
    std::size_t live() const { return live_; }
    std::size_t chunkBytes() const { return chunkBytes_; }

  private:
    void Push(unsigned char* raw, std::size_t klass) {
        auto* b = reinterpret_cast<FreeBlock*>(raw);
        b->next = free_[klass - 1];
        free_[klass - 1] = b;
    }
    // Cuts a fresh chunk into blocks, listed so that they are handed out in address order.
    FreeBlock* Refill(std::size_t klass) {
        const std::size_t size = klass * kGrain;
        unsigned char* chunk = NewChunk();
        chunkBytes_ += kChunkBytes;
        const std::size_t n = kChunkBytes / size;
        FreeBlock* head = nullptr;
        for (std::size_t i = n; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
            b->next = head;
            head = b;
        }
        return head;
    }
    void TakeRemote() {
        FreeBlock* list;
        {
            std::lock_guard lock(remoteMutex_);
            list = remoteList_;
            remoteList_ = nullptr;
            remote_.store(false, std::memory_order_relaxed);
        }
        while (list) {
            FreeBlock* next = list->next;
            auto* raw = reinterpret_cast<unsigned char*>(list) - kHeader;
            Push(raw, reinterpret_cast<Header*>(raw)->klass);
            --live_;
            list = next;
        }
    }
    unsigned char* NewChunk() {
        if (regionNext_ == regionEnd_) MapRegion();
        if (regionNext_ != regionEnd_) {
            unsigned char* chunk = regionNext_;
            regionNext_ += kChunkBytes;
            return chunk;
        }
        auto* chunk = static_cast<unsigned char*>(::operator new(kChunkBytes));
        heapChunks_.push_back(chunk);
        return chunk;
    }
    // A region of its own in one huge page where the system offers them; none when mapping
    // fails (the chunks then come from the heap).
    void MapRegion() {
        unsigned char* region;
        try {
            region = static_cast<unsigned char*>(HugePageAllocate(kRegionBytes));
        } catch (const std::bad_alloc&) {
            return;
        }
        regions_.push_back(region);
        regionNext_ = region;
        regionEnd_ = region + kRegionBytes;
    }
    void Release() {
        for (auto* r : regions_) HugePageFree(r, kRegionBytes);
        regions_.clear();
        regionNext_ = regionEnd_ = nullptr;
        for (auto* c : heapChunks_) ::operator delete(c);
        heapChunks_.clear();
        chunkBytes_ = 0;
        for (auto& f : free_) f = nullptr;
    }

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

// Never destroyed: blocks may be freed during the program's exit.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

std::atomic<bool> g_claimed{false};
// Whether this thread is the pool's: unknown until it first asks.
enum class Side : uint8_t { Unknown, Pool, Heap };
thread_local Side t_side = Side::Unknown;

bool OnPoolThread() {
    if (t_side == Side::Unknown) {
        bool expected = false;
        t_side = g_claimed.compare_exchange_strong(expected, true) ? Side::Pool : Side::Heap;
    }
    return t_side == Side::Pool;
}

}  // namespace
#endif

#ifdef WY_POOL_OFF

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

void* PoolAllocate(std::size_t size) {
    const std::size_t klass = Pool::ClassOf(size);
    if (!klass || !OnPoolThread()) return HeapBlock(size);
    return ThePool().Allocate(klass);
}

void PoolFree(void* p, std::size_t) noexcept {
    if (!p) return;
    auto* raw = static_cast<unsigned char*>(p) - kHeader;
    const uint32_t klass = reinterpret_cast<Header*>(raw)->klass;
    if (klass == 0) {
        ::operator delete(raw);
    } else if (OnPoolThread()) {
        ThePool().Free(raw, klass);
    } else {
        ThePool().FreeRemote(raw);
    }
}

std::size_t PoolLiveBlocks() {
    return ThePool().live();
}
std::size_t PoolChunkBytes() {
    return ThePool().chunkBytes();
}

#endif

}  // namespace wy
