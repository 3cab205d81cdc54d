#pragma once
// The AdMob adapter: starts the AdMob client, loads and shows interstitials, rewarded videos
// and rewarded interstitials, keeps the standard banner, and fronts the rectangle, the
// banner-interstitial and the app-open components beside it in the scene.

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "ads/AdNetwork.h"
#include "ads/networks/AdsBase.h"
#include "platform/sdk/AdmobClient.h"

namespace wy {

class AdmobBannerRectangle;
class AdmobBannerInterstitial;
class AdmobAppOpen;

class AdmobHelper : public AdsBase<AdmobHelper> {
  public:
    using FullScreenAd = sdk::admob::FullScreenAd;
    static constexpr const char* kNoInstanceError =
        "AdmobHelper could not find the AdmobHelper object. Please ensure you have added the "
        "AdmobHelper Prefab to your scene.";

    static inline std::string appKey = "UnSupport";
    static inline AdmobHelper* instance = nullptr;
    static inline bool IsInit = false;
    static inline std::shared_ptr<FullScreenAd> rewardedAd;
    static inline std::shared_ptr<FullScreenAd> interstitialAd;
    static inline std::shared_ptr<FullScreenAd> rewardInterAd;
    static inline std::string rewardInterPlacementName = "DefaultRewardedVideo";
    static inline std::string rewardInterItemName = "Default";
    static inline bool IsInitRewardInter = false;
    static inline int32_t rewardInterCountMax = 3;
    static inline int32_t rewardInterCountTry = 0;
    static inline std::shared_ptr<sdk::admob::BannerView> bannerView;
    static inline std::string bannerAdUnitId;
    static inline bool tryLoadBanner = false;
    static inline bool IsInitBannerInter = false;

    static AdEvent RewardInterStatus() { return rewardInterStatus_; }
    static void RewardInterStatus(AdEvent value);

    std::string adRewardUnitId;
    std::string adInterAdUnitId;
    std::string adRewardInterUnitId;
    AdCallback onRewardInterShowSuccess;
    Ref<AdmobBannerRectangle> bannerRectangle;
    Ref<AdmobBannerInterstitial> admobBannerInterstitial;
    Ref<AdmobAppOpen> admobAppOpen;

    // The adapter on its own object under `parent`, with the rectangle, the banner-interstitial
    // (its panel, countdown label and close button) and the app-open ad beside it, wired.
    static AdmobHelper* Create(Transform* parent);

    void Awake() override;
    void OnDestroy() override;

    // ---- start-up ----
    static Routine DOInit(std::function<void()> onInitDone, bool loadOnInitDone);
    static void OnAdPaid(const sdk::admob::AdValue& value);

    // ---- readiness and format starters ----
    static bool RewardIsReady();
    static bool InterIsReady();
    static bool RewardInterIsReady();
    static void InitReward();
    static void InitInter();
    static void InitRewardInter();

    // ---- shows ----
    static void ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                  const std::string& itemName);
    static void ShowInterstitial(AdCallback callback, const std::string& placementName,
                                 const std::string& itemName);
    static void ShowRewardedInterstitial(AdCallback callback, const std::string& placementName,
                                         const std::string& itemName);

    // ---- standard banner ----
    static void InitBanner();
    static void LoadBanner();
    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();

    // ---- the components beside the adapter ----
    static void ShowBannerRectangle(BannerPos position, Vector2Int offsetPosition,
                                    bool adPositionOffsetScaleRatio,
                                    const std::string& placementName, const std::string& itemName);
    static void HideBannerRectangle();
    static bool BannerInterIsReady();
    static void InitBannerInter();
    static void ShowBannerInterstitial(AdCallback callback, const std::string& placementName,
                                       const std::string& itemName, float timeClose);
    static Routine ShowAppOpen(AdCallback result, std::string placement, std::string item);

    // ---- base overrides ----
    void RewardInit() override;
    void RewardLoad() override;
    void RewardOnReady(const std::any& arg = {}) override;
    void RewardOnLoadFailed(const std::any& error = {}) override;
    void RewardOnShowFailed(const std::any& error = {}) override;
    void InterInit() override;
    void InterLoad() override;
    void InterOnReady(const std::any& arg = {}) override;
    void InterOnLoadFailed(const std::any& error = {}) override;
    void InterOnShowFailed(const std::any& error = {}) override;

    // ---- rewarded interstitial ----
    void RewardInterInit();
    void RewardInterLoad();
    void RewardInterOnReady();
    void RewardInterOnLoadFailed(const std::any& error = {});
    void RewardInterOnShowFailed(const std::any& error = {});
    void RewardInterOnClose();

    // Puts the class-wide state back to how a fresh run starts it.
    static void ResetClassState();

  private:
    Routine RewardShowSequence(AdCallback callback, std::string placement, std::string item);
    Routine InterShowSequence(AdCallback callback, std::string placement, std::string item);
    Routine RewardInterShowSequence(AdCallback callback, std::string placement, std::string item);
    // The guards every full-screen load passes first; false when the load must not go ahead.
    static bool LoadAllowed(const char* loadName, const char* adName, AdEvent status,
                            const std::string& unitId, bool showing);
    // Loads a format into `slot` and answers on the game thread; an ad that arrives after the
    // adapter is gone is destroyed. `loadedLine` (may be null) is logged with the response.
    void RequestAd(sdk::admob::Format format, const std::string& unitId,
                   std::shared_ptr<FullScreenAd>& slot, const char* loadedLine,
                   void (AdmobHelper::*onFailed)(const std::any&), void (*onReady)(AdmobHelper&));
    static void DestroyAd(std::shared_ptr<FullScreenAd>& ad, const char* removeLine,
                          const char* destroyLine);
    static void OnBannerAdLoaded();
    static void OnBannerAdLoadFailed(const sdk::AdError& error);
    static void OnBannerAdShowSuccess();

    static inline AdEvent rewardInterStatus_ = AdEvent::None;
    static inline bool rewardInterPauseHeld = false;
    static inline bool rewardInterShowing = false;
    std::unique_ptr<IAdNetwork> entry_;
};

}  // namespace wy
