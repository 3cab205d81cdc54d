#pragma once
// The entry points of one ad network's adapter, as the ad manager calls them. The adapters
// live in a layer above the manager and register one entry per network; a network with no
// entry is treated as having nothing ready. Every default here is the answer of a network that
// does not offer the format.

#include <string>

#include "ads/AdsTypes.h"
#include "platform/Routine.h"

namespace wy {

class IAdNetwork {
  public:
    virtual ~IAdNetwork() = default;

    // Start-up: the plain start of ironSource and MAX; the timed start-up of AdMob. The
    // default timed start-up runs Init and then onInitDone.
    virtual void Init(bool /*isDebug*/) {}
    virtual Routine DOInit(std::function<void()> onInitDone, bool /*loadOnInitDone*/) {
        Init(false);
        if (onInitDone) onInitDone();
        return {};
    }

    // Full-screen formats of the common adapter contract.
    virtual bool InterIsReady() = 0;
    virtual bool RewardIsReady() = 0;
    virtual void ShowInterstitial(AdCallback onSuccess, const std::string& placementName,
                                  const std::string& itemName) = 0;
    virtual void ShowVideoRewarded(AdCallback onSuccess, const std::string& placementName,
                                   const std::string& itemName) = 0;

    // The extra formats (AdMob's): rewarded interstitial and banner-interstitial.
    virtual bool RewardInterIsReady() { return false; }
    virtual bool BannerInterIsReady() { return false; }
    virtual void ShowRewardedInterstitial(AdCallback onSuccess, const std::string&,
                                          const std::string&) {
        if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::InterReward);
    }
    virtual void ShowBannerInterstitial(AdCallback onSuccess, const std::string&,
                                        const std::string&, float /*timeClose*/) {
        if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::InterBanner);
    }

    // Format starters and whether each format was started.
    virtual void InitInter() {}
    virtual void InitReward() {}
    virtual void InitRewardInter() {}
    virtual void InitBannerInter() {}
    virtual bool IsInitInter() { return false; }
    virtual bool IsInitReward() { return false; }
    virtual bool IsInitRewardInter() { return false; }
    virtual bool IsInitBannerInter() { return false; }

    // Standard banner.
    virtual void InitBanner() {}
    virtual void LoadBanner() {}
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual void DestroyBanner() {}

    // Medium rectangle and app-open ad (AdMob's).
    virtual void ShowBannerRectangle(BannerPos, Vector2Int, bool /*scaleOffsetByRatio*/,
                                     const std::string&, const std::string&) {}
    virtual void HideBannerRectangle() {}
    virtual Routine ShowAppOpen(AdCallback result, const std::string&, const std::string&) {
        if (result) result(AdEvent::ShowNotAvailable, AdType::AppOpen);
        return {};
    }

    // The game went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool) {}
};

}  // namespace wy
