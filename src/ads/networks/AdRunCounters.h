#pragma once
// Counts the full-screen ads of the run that were shown to the end, for the run summary:
// "ads.inter_shown" (interstitial kinds) and "ads.reward_shown" (rewarded kinds). Every
// adapter's status passes through the ad manager's state notification, so this one listener
// sees every network and format.

#include "ads/AdsTypes.h"
#include "platform/ClassState.h"

namespace wy {

class AdRunCounters {
  public:
    static constexpr const char* kInterShown = "ads.inter_shown";
    static constexpr const char* kRewardShown = "ads.reward_shown";

    // Idempotent; the adapters call it when they wake.
    static void Attach();
    // Forgets the listener.
    static const ClassState classState;
    // The counting rule: which counter a status bumps, or null.
    static const char* CounterFor(AdType type, AdEvent event);
};

}  // namespace wy
