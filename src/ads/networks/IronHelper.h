#pragma once
// The ironSource adapter: starts the ironSource client with the app key, loads and shows
// interstitials and rewarded videos, keeps its banner, reports the first load time of each
// format and passes impression-level revenue on to the ad manager.

#include <any>
#include <memory>
#include <string>

#include "ads/AdNetwork.h"
#include "ads/networks/AdsBase.h"
#include "platform/sdk/IronSourceClient.h"

namespace wy {

class IronHelper : public AdsBase<IronHelper> {
  public:
    using IronError = sdk::ironsource::IronError;
    using AdInfo = sdk::ironsource::AdInfo;
    static constexpr int kNoInternetCode = 520;

    static inline std::string appKey = "UnSupport";
    static inline LiveInstance<IronHelper> instance;
    static inline bool BannerIsInit = false;
    static inline bool tryLoadBanner = false;

    // First-load timers, in seconds of the run's clock.
    double dateTimeFirstLoadReward = 0;
    bool isFirstTimeLoadReward = true;
    double dateTimeFirstLoadInterstitial = 0;
    bool firstTimeLoadInterstitial = true;

    // The adapter on its own object under `parent`.
    static IronHelper* Create(Transform* parent);

    void Awake() override;
    void OnDestroy() override;

    static void Init(bool isDebug);
    static bool InterIsReady();
    static bool RewardIsReady();
    static void ShowInterstitial(AdCallback callback, const std::string& placementName,
                                 const std::string& itemName);
    static void ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                  const std::string& itemName);
    static void InitBanner();
    static void LoadBanner();
    static void DestroyBanner();
    static void HideBanner();
    static void ShowBanner();
    // Passes the application's pause state on to the client.
    static void ApplicationPause(bool paused);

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

    void OnAdEvent(AdType type, const std::string& eventName, const AdInfo& adInfo);

    static const ClassState classState;

  protected:
    bool SlotReady(AdSlot& slot) override;
    void Present(AdSlot& slot) override;

  private:
    // The common error parameters, with the network's code and description when given.
    static AdParams ErrorParams(const AdSlot& slot, const IronError* error);
    // Status ShowFailed (ShowNoInternet for the no-internet code), logged and reported.
    static void ReportShowFailed(AdSlot& slot, const std::any& error);
    Routine RewardShowSequence(AdCallback callback, std::string placement, std::string item);
    Routine InterShowSequence(AdCallback callback, std::string placement, std::string item);
    static void OnBannerAdLoaded();
    static void OnBannerAdLoadFailed();
    static void OnBannerAdShowSuccess();
    static void DisconnectAll();

    std::unique_ptr<IAdNetwork> entry_;
};

}  // namespace wy
