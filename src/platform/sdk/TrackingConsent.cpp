/*
 * Simulates a consent prompt: the first request schedules the configured answer, and the status
 * changes only when that answer falls due. A mutex guards the status and the flag for an open
 * prompt. Scheduled callbacks hold a plain pointer to this object, so it must outlive them.
 */
#include "platform/sdk/TrackingConsent.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace wy::sdk {

const char* Name(TrackingStatus status) {
    switch (status) {
        case TrackingStatus::NotDetermined:
            return "NotDetermined";
        case TrackingStatus::Restricted:
            return "Restricted";
        case TrackingStatus::Denied:
            return "Denied";
        case TrackingStatus::Authorized:
            return "Authorized";
    }
    return "NotDetermined";
}

TrackingConsent::TrackingConsent(SdkScheduler& scheduler, TrackingSimConfig config)
    : scheduler_(scheduler),
      config_(config),
      status_(config.promptRequired ? TrackingStatus::NotDetermined : TrackingStatus::Authorized) {}

TrackingStatus TrackingConsent::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void TrackingConsent::Request(std::function<void(TrackingStatus)> onDone) {
    std::unique_lock lock(mutex_);
    // With answerS at 1.0, a request 0.4 s after the first is due at 1.4 s, after the answer due
    // at 1.0 s is stored.
    if (status_ != TrackingStatus::NotDetermined || asking_) {
        // While the prompt is up a second request answers with the player's answer too.
        const double delay = asking_ ? std::max(0.0, config_.answerS) : 0.0;
        lock.unlock();
        scheduler_.PostAfter(delay, [this, cb = std::move(onDone)] {
            if (cb) cb(Status());
        });
        return;
    }
    asking_ = true;
    const TrackingStatus answer = config_.answer;
    const double delay = std::max(0.0, config_.answerS);
    lock.unlock();
    scheduler_.PostAfter(delay, [this, answer, cb = std::move(onDone)] {
        {
            std::lock_guard inner(mutex_);
            // An undetermined answer is stored as Denied; otherwise the next request would open
            // the prompt again.
            status_ = answer == TrackingStatus::NotDetermined ? TrackingStatus::Denied : answer;
            asking_ = false;
        }
        // Runs after the inner lock is released, because Status() takes the same non-recursive
        // mutex.
        if (cb) cb(Status());
    });
}

}  // namespace wy::sdk
