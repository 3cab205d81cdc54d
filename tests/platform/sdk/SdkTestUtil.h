#pragma once
// Helpers of the service-client tests: a frame clock that pumps a scheduler and a recorder of
// callback events with the engine time and the thread they arrived on.

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/SdkScheduler.h"

namespace wy::sdk::test {

class Recorder {
  public:
    explicit Recorder(SdkScheduler& s) : scheduler_(s) {}
    void Add(const std::string& what) {
        std::lock_guard lock(mutex_);
        events_.push_back(fmt::format("{:.2f} {}", scheduler_.Now(), what));
        if (std::this_thread::get_id() == main_) onMainThread_ = true;
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool AnyOnMainThread() const {
        std::lock_guard lock(mutex_);
        return onMainThread_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

  private:
    SdkScheduler& scheduler_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::thread::id main_ = std::this_thread::get_id();
    bool onMainThread_ = false;
};

// Frames of 1/100 s (exact in the printed times) up to `until`.
class Frames {
  public:
    explicit Frames(SdkScheduler& s) : scheduler_(s) {}
    void RunTo(double until) {
        while (now_ + 1e-9 < until) {
            ++frame_;
            now_ = frame_ * 0.01;
            scheduler_.Pump(now_);
        }
    }
    void Run(double seconds) { RunTo(now_ + seconds); }
    double Now() const { return now_; }

  private:
    SdkScheduler& scheduler_;
    long frame_ = 0;
    double now_ = 0;
};

}  // namespace wy::sdk::test
