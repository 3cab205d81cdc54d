#pragma once
// Delivery of the simulated services' callbacks. Every callback is posted with the engine time
// (unscaled, seconds) at which it is due; the frame step calls Pump(now), which hands every
// callback due at or before `now` to the worker thread, in due order, and waits until they have
// all run. Callbacks therefore arrive on a worker thread, as with the real client libraries, but
// always within the frame they belong to, so a headless run is reproducible from its seed.
//
// Real network calls cannot keep engine time. They are registered as external operations: the
// result is due at the engine time the call started plus the wall time it took, and Pump waits
// (bounded by the call's own time-outs) while engine time runs ahead of the wall clock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace wy::sdk {

class SdkScheduler {
  public:
    using Callback = std::function<void()>;

    SdkScheduler();
    ~SdkScheduler();
    SdkScheduler(const SdkScheduler&) = delete;
    SdkScheduler& operator=(const SdkScheduler&) = delete;

    // Engine time of the latest Pump (0 before the first). Requests made during a frame are
    // timed from the start of that frame.
    double Now() const;

    // Thread-safe; callbacks may post further callbacks. One due in the past runs at the next
    // Pump. Callbacks with the same due time run in the order they were posted.
    void Post(double dueTime, Callback callback);
    void PostAfter(double delaySeconds, Callback callback);

    // Runs every callback due at or before `now` on the worker and returns when all of them
    // (and any they posted that are due by `now`) have finished. Must not be called from a
    // callback.
    void Pump(double now);

    size_t Pending() const;
    std::optional<double> NextDue() const;
    bool OnWorkerThread() const;

    // A real call running on its own thread. Finish posts its result at the engine time it
    // started plus the wall time it took. Finish must be called exactly once per operation.
    class External {
      public:
        double StartTime() const { return startEngine_; }

      private:
        friend class SdkScheduler;
        double startEngine_ = 0;
        std::chrono::steady_clock::time_point startWall_;
        bool finished_ = false;
    };
    std::shared_ptr<External> BeginExternal();
    void FinishExternal(const std::shared_ptr<External>& op, Callback callback);

    // Stops the worker; callbacks not yet run are dropped. Called by the destructor.
    void Shutdown();

  private:
    void WorkerLoop();
    void WaitForExternals(double now);

    mutable std::mutex mutex_;
    std::condition_variable workCv_;
    std::condition_variable doneCv_;
    std::condition_variable externalCv_;
    std::multimap<std::pair<double, uint64_t>, Callback> pending_;
    std::vector<Callback> batch_;
    bool batchDone_ = true;
    bool stop_ = false;
    uint64_t nextSeq_ = 0;
    double now_ = 0;
    std::vector<std::shared_ptr<External>> externals_;
    std::thread worker_;
    std::thread::id workerId_;
};

}  // namespace wy::sdk
