#include "ads/networks/AdRunCounters.h"

#include <mutex>
#include <optional>

#include "ads/AdsManager.h"
#include "platform/Counters.h"

namespace wy {

namespace {
std::mutex gMutex;
std::optional<EventToken> gToken;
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
    if (gToken) return;
    gToken = AdsManager::OnStateChanged.Add(
        [](AdType type, AdEvent event, const std::string&, const std::string&) {
            if (const char* name = CounterFor(type, event)) Counters::Add(name);
        });
}

void AdRunCounters::Detach() {
    std::lock_guard lock(gMutex);
    if (gToken) AdsManager::OnStateChanged.Remove(*gToken);
    gToken.reset();
}

}  // namespace wy
