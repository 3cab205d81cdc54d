#include "ads/ATTHelper.h"

#include <atomic>
#include <memory>

#include "platform/Time.h"
#include "platform/sdk/Services.h"

namespace wy {

Routine ATTHelper::DOCheckATT() {
    co_await NextFrame();
    auto* services = sdk::Services::Current();
    if (!services) co_return;
    // The answer arrives on a worker thread; only the flag crosses over.
    auto done = std::make_shared<std::atomic<bool>>(false);
    services->Tracking().Request([done](sdk::TrackingStatus) { done->store(true); });
    const double until = Time::realtimeSinceStartup() + kMaxWaitSeconds;
    auto answered = [done, until] { return done->load() || Time::realtimeSinceStartup() >= until; };
    co_await Until(answered);
}

}  // namespace wy
