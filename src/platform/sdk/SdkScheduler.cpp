/*
 * Runs callbacks on one worker thread in step with engine time. Post, PostAfter and FinishExternal
 * put them into pending_, sorted by due time and then posting order. Pump first lets wall time
 * catch up with real calls under way, then moves the due callbacks into batch_, wakes WorkerLoop
 * and sleeps until batchDone_ is set, repeating while more work is due. mutex_ guards this shared
 * state and is released while callbacks run, so they can post more.
 */
#include "platform/sdk/SdkScheduler.h"

#include <algorithm>
#include <exception>

#include "platform/Log.h"

namespace wy::sdk {

namespace {
// A callback that keeps posting work due at once would otherwise hold the frame forever.
constexpr int kMaxRoundsPerPump = 10000;
// Due times and frame times are sums of different steps; a rounding difference must not push a
// callback into the next frame.
constexpr double kTimeSlack = 1e-9;
}  // namespace

SdkScheduler::SdkScheduler() {
    worker_ = std::thread([this] { WorkerLoop(); });
    std::lock_guard lock(mutex_);
    workerId_ = worker_.get_id();
}

SdkScheduler::~SdkScheduler() {
    Shutdown();
}

void SdkScheduler::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        stop_ = true;
        pending_.clear();
    }
    workCv_.notify_all();
    doneCv_.notify_all();
    externalCv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

double SdkScheduler::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void SdkScheduler::Post(double dueTime, Callback callback) {
    if (!callback) return;
    std::lock_guard lock(mutex_);
    if (stop_) return;
    pending_.emplace(std::make_pair(dueTime, nextSeq_++), std::move(callback));
}

void SdkScheduler::PostAfter(double delaySeconds, Callback callback) {
    std::lock_guard lock(mutex_);
    if (stop_ || !callback) return;
    // Counts from the latest Pump's time, and a negative delay counts as 0. A callback posting
    // with delay 0 is therefore served by the Pump that runs it, as long as frame times do not go
    // back.
    pending_.emplace(std::make_pair(now_ + std::max(0.0, delaySeconds), nextSeq_++),
                     std::move(callback));
}

size_t SdkScheduler::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::optional<double> SdkScheduler::NextDue() const {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return std::nullopt;
    return pending_.begin()->first.first;
}

bool SdkScheduler::OnWorkerThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == workerId_;
}

std::shared_ptr<SdkScheduler::External> SdkScheduler::BeginExternal() {
    auto op = std::make_shared<External>();
    std::lock_guard lock(mutex_);
    op->startEngine_ = now_;
    op->startWall_ = std::chrono::steady_clock::now();
    externals_.push_back(op);
    return op;
}

void SdkScheduler::FinishExternal(const std::shared_ptr<External>& op, Callback callback) {
    if (!op) return;
    {
        std::lock_guard lock(mutex_);
        if (op->finished_) return;
        op->finished_ = true;
        std::erase(externals_, op);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - op->startWall_)
                .count();
        if (!stop_ && callback) {
            // A call begun at engine time 12.0 that took 0.35 s is due at 12.35, whichever frame
            // it ends in.
            pending_.emplace(std::make_pair(op->startEngine_ + took, nextSeq_++),
                             std::move(callback));
        }
    }
    externalCv_.notify_all();
}

void SdkScheduler::WaitForExternals(double now) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) return;
        // The earliest wall deadline among the operations that engine time has overtaken.
        std::optional<std::chrono::steady_clock::time_point> deadline;
        const auto wallNow = std::chrono::steady_clock::now();
        for (const auto& op : externals_) {
            const double ahead = now - op->startEngine_;
            if (ahead <= 0) continue;
            const auto until =
                op->startWall_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(ahead));
            // The call has already taken longer than that, so its result falls due after `now` and
            // this frame need not wait for it.
            if (until <= wallNow) continue;
            if (!deadline || until < *deadline) deadline = until;
        }
        if (!deadline) return;
        externalCv_.wait_until(lock, *deadline);
    }
}

void SdkScheduler::Pump(double now) {
    {
        std::lock_guard lock(mutex_);
        // batchDone_ is set by the worker itself, so a Pump from a callback would wait for its own
        // thread forever.
        if (std::this_thread::get_id() == workerId_) {
            Log::Error("[sdk] Pump called from a service callback; ignored");
            return;
        }
        if (stop_) return;
        now_ = std::max(now_, now);
        // Most frames: no real call under way and nothing due, so nothing to wait for or run.
        if (externals_.empty() &&
            (pending_.empty() || pending_.begin()->first.first > now + kTimeSlack))
            return;
    }
    WaitForExternals(now);
    // Each round takes what is due at that moment, so a callback posted during a batch runs after
    // that whole batch, even if its due time is earlier.
    for (int round = 0; round < kMaxRoundsPerPump; ++round) {
        std::unique_lock lock(mutex_);
        if (stop_) return;
        // The largest sequence number makes the bound include callbacks due exactly at the limit.
        auto end = pending_.upper_bound(std::make_pair(now + kTimeSlack, UINT64_MAX));
        if (end == pending_.begin()) return;
        for (auto it = pending_.begin(); it != end; ++it) batch_.push_back(std::move(it->second));
        pending_.erase(pending_.begin(), end);
        batchDone_ = false;
        // Told with the lock released: a worker woken on this core at once need not wait for
        // the lock and hand the core back.
        lock.unlock();
        workCv_.notify_one();
        lock.lock();
        doneCv_.wait(lock, [this] { return batchDone_ || stop_; });
    }
    Log::Error("[sdk] callbacks kept posting work due at once; the rest waits for the next frame");
}

void SdkScheduler::WorkerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a batch handed over while the worker was not
        // yet waiting is not missed.
        workCv_.wait(lock, [this] { return stop_ || !batch_.empty(); });
        // A batch not yet taken is dropped; one already moved into `work` runs to its end before
        // the worker gets back here.
        if (stop_) {
            batch_.clear();
            batchDone_ = true;
            doneCv_.notify_all();
            return;
        }
        // batch_ is emptied before the callbacks run, which is why Pump waits for batchDone_ and
        // not for an empty batch_.
        auto work = std::move(batch_);
        batch_.clear();
        lock.unlock();
        for (auto& callback : work) {
            // A throw ends only its own callback and the rest of the batch still runs; an
            // exception leaving the thread function would terminate the program.
            try {
                callback();
            } catch (const std::exception& e) {
                Log::Errorf("[sdk] a service callback threw: {}", e.what());
            } catch (...) {
                Log::Error("[sdk] a service callback threw");
            }
        }
        // Destroys the callbacks and what they captured before the batch counts as done, and while
        // the lock is free.
        work.clear();
        lock.lock();
        batchDone_ = true;
        lock.unlock();
        doneCv_.notify_all();  // as above: the pumping thread wakes to a free lock
        lock.lock();
    }
}

}  // namespace wy::sdk
