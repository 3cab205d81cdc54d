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
    static inline LiveInstance<AdmobHelper> instance;
    static inline bool IsInit = false;
    static inline std::shared_ptr<FullScreenAd> rewardedAd;
    static inline std::shared_ptr<FullScreenAd> interstitialAd;
    static inline std::shared_ptr<FullScreenAd> rewardInterAd;
    // The rewarded interstitial: its own status and counters; it reloads after 15, 30 and 45 s
    // and answers a reward as a rewarded video.
    static inline AdSlot rewardInter{.type = AdType::InterReward,
                                     .loadCall = "RewardInterLoad",
                                     .reloadStep = 15,
                                     .successType = AdType::Reward,
                                     .announceShow = false,
                                     .closeAnswersClose = true,
                                     .closeLine = "RewardInterOnClose: ",
                                     .defaultPlacement = "DefaultRewardedVideo",
                                     .defaultItem = "Default"};
    static inline std::string& rewardInterPlacementName = rewardInter.placement;
    static inline std::string& rewardInterItemName = rewardInter.item;
    static inline bool& IsInitRewardInter = rewardInter.isInit;
    static inline int32_t& rewardInterCountMax = rewardInter.reloadMax;
    static inline int32_t& rewardInterCountTry = rewardInter.reloadCount;
    static inline AdCallback& onRewardInterShowSuccess = rewardInter.callback;
    // The unit ids in use.
    static inline std::string& adRewardUnitId = reward.unitId;
    static inline std::string& adInterAdUnitId = inter.unitId;
    static inline std::string& adRewardInterUnitId = rewardInter.unitId;
    static inline std::shared_ptr<sdk::admob::BannerView> bannerView;
    static inline std::string bannerAdUnitId;
    static inline bool tryLoadBanner = false;
    static inline bool IsInitBannerInter = false;

    static AdEvent RewardInterStatus() { return rewardInter.status; }
    static void RewardInterStatus(AdEvent value) { Status(rewardInter, value); }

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
    static const ClassState classState;

  protected:
    void InitSlot(AdSlot& slot) override;
    void LoadSlot(AdSlot& slot) override;
    bool SlotReady(AdSlot& slot) override;
    void Present(AdSlot& slot) override;

  private:
    struct Format;
    static Format& FormatOf(const AdSlot& slot);
    Routine RewardShowSequence(AdCallback callback, std::string placement, std::string item);
    Routine InterShowSequence(AdCallback callback, std::string placement, std::string item);
    Routine RewardInterShowSequence(AdCallback callback, std::string placement, std::string item);
    // A format's start, load, readiness and failure reports.
    void InitFormat(Format& format);
    void LoadFormat(Format& format);
    static void FormatReady(Format& format);
    void FormatLoadFailed(Format& format, const std::any& error);
    void FormatShowFailed(Format& format, const std::any& error);
    static void DestroyAd(Format& format);
    static void OnBannerAdLoaded();
    static void OnBannerAdLoadFailed(const sdk::AdError& error);
    static void OnBannerAdShowSuccess();

    std::unique_ptr<IAdNetwork> entry_;
};

}  // namespace wy
