#pragma once
// The phone platform's tracking-consent prompt: a status and a request whose completion arrives
// on the scheduler's worker. Where the platform has no prompt, tracking counts as authorised
// and a request completes at once.

#include <functional>
#include <mutex>

#include "platform/sdk/SdkScheduler.h"

namespace wy::sdk {

enum class TrackingStatus { NotDetermined, Restricted, Denied, Authorized };
const char* Name(TrackingStatus status);

struct TrackingSimConfig {
    bool promptRequired = false;                         // the platform asks the player
    TrackingStatus answer = TrackingStatus::Authorized;  // what the player answers
    double answerS = 1.0;                                // how long the player takes
};

class TrackingConsent {
  public:
    TrackingConsent(SdkScheduler& scheduler, TrackingSimConfig config);
    TrackingStatus Status() const;
    // Asks once; later requests complete with the stored status.
    void Request(std::function<void(TrackingStatus)> onDone);

  private:
    SdkScheduler& scheduler_;
    mutable std::mutex mutex_;
    TrackingSimConfig config_;
    TrackingStatus status_;
    bool asking_ = false;
};

}  // namespace wy::sdk
