/*
 * Turns ShowSuccess states into run counters through a single listener on the ad manager's state
 * signal. The adapters install it when they wake, and the class-state reset drops it under the
 * same mutex.
 */
#include "ads/networks/AdRunCounters.h"

#include <mutex>

#include "ads/AdsManager.h"
#include "platform/Counters.h"

namespace wy {

namespace {
std::mutex gMutex;
Connection gStateChanged;
}  // namespace

const char* AdRunCounters::CounterFor(AdType type, AdEvent event) {
    if (event != AdEvent::ShowSuccess) return nullptr;
    switch (type) {
        case AdType::Inter:
        case AdType::AppOpen:
        case AdType::InterOpen:
        case AdType::InterBanner:
            return kInterShown;
        case AdType::Reward:
        case AdType::InterReward:
            return kRewardShown;
        default:
            return nullptr;
    }
}

void AdRunCounters::Attach() {
    std::lock_guard lock(gMutex);
    // A live connection means the listener is in place; a second one would count each shown ad
    // twice.
    if (gStateChanged) return;
    gStateChanged = AdsManager::OnStateChanged.Add(
        [](AdType type, AdEvent event, const std::string&, const std::string&) {
            if (const char* name = CounterFor(type, event)) Counters::Add(name);
        });
}

const ClassState AdRunCounters::classState([] {
    std::lock_guard lock(gMutex);
    gStateChanged.Disconnect();
});

}  // namespace wy
