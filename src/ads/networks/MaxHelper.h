#pragma once
// The AppLovin MAX adapter. It offers the whole adapter contract and a rectangle format but
// never has an ad: readiness is always false, start-up does nothing and show requests answer
// ShowFailed, so the manager can still name MAX as default or fallback and move on.

#include <string>

#include "ads/networks/AdsBase.h"

namespace wy {

class MaxHelper : public AdsBase<MaxHelper> {
  public:
    static inline std::string SDK_KEY;
    static inline std::string interId;
    static inline std::string rewardId;
    static inline std::string bannerId;
    static inline std::string appOpenAdUnitId;
    static inline std::string rectangleAdUnitId;
    static inline bool BannerIsInit = false;
    static inline bool tryLoadBanner = false;
    static inline std::string rectanglePlacementName = "default";

    AdEvent rectangleStatus = AdEvent::None;
    bool rectangleIsInit = false;
    bool rectangleIsReady = false;

    static MaxHelper* instance();
    // The manager's entry points for MAX (registered when the adapter wakes).
    static IAdNetwork& Entry();

    void Awake() override;

    // ---- static contract ----
    static void Init(bool isDebug);
    static bool InterIsReady() { return false; }
    static bool RewardIsReady() { return false; }
    static void ShowInterstitial(AdCallback callback, const std::string& placementName,
                                 const std::string& itemName);
    static void ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                  const std::string& itemName);
    static void InitBanner();
    static void LoadBanner();
    static void DestroyBanner();
    static void HideBanner() {}
    static void ShowBanner() {}
    static void ShowRectangleAd(const std::string& placement);
    static void HideRectangleAd() {}

    // ---- instance ----
    void RewardInit() override {}
    void RewardLoad() override {}
    void RewardOnReady(const std::any& = {}) override {}
    void InterInit() override {}
    void InterLoad() override;
    void InterOnReady(const std::any& = {}) override;

    AdEvent StatusRectangle() const { return rectangleStatus; }
    void StatusRectangle(AdEvent value);
    void RectangleShow(const std::string& placement);
    void RectangleHide() {}
    void RectangInit();
    void RectangleLoad();
    void OnBannerAdLoadedEvent();
    void OnBannerAdLoadFailedEvent() {}

    static const ClassState classState;

  private:
    Routine RewardShowSequence(AdCallback callback, std::string placementName,
                               std::string itemName);
    Routine InterShowSequence(AdCallback callback, std::string placementName, std::string itemName);
    // Every show answers ShowFailed once, a frame before it ends; the status stays.
    Routine ShowSequence(AdCallback callback, std::string placementName, std::string itemName,
                         AdType type);
    static inline LiveInstance<MaxHelper> instance_;
};

}  // namespace wy
