#pragma once
// The single front through which the game asks for ads. It starts the configured networks,
// paces interstitials (no-ads flags, progress gate, time since the last full-screen ad, the
// interstitial-to-rewarded ratio), routes every interstitial and rewarded request to a network
// with an ad ready (with fall-backs between networks and formats, and a backup start when
// nothing is ready), and is the hub every status of every ad comes back through.
//
// Callers: AdsManager::ShowInterstitial(callback, "ShowInterComplete", "default", false) at a
// break in play; AdsManager::ShowVideoReward(callback, placement, item) for a reward. Grant a
// reward only when the callback receives AdEvent::ShowSuccess. Everything here runs on the game
// thread.
//
// One class, one file per seam: AdsStartup.cpp (live instance from the template, network
// start-up, the adapters' registry), AdsRouting.cpp (requests and their route tables),
// AdsPacing.cpp, AdsStatus.cpp (status hub, notices, pause), AdsBanners.cpp (banners,
// rectangle, banner areas, app-open ad), AdsAnalytics.cpp (events), AdsManager.cpp (the rest).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdNetwork.h"
#include "ads/AdsData.h"
#include "ads/AdsSettings.h"
#include "ads/AdsTypes.h"
#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"

namespace wy {

class AdsBannerArea;
class RectTransform;

// An analytics parameter set: text keys and values, in insertion order.
using AdParams = std::vector<std::pair<std::string, std::string>>;

class AdsManager : public Component {
  public:
    // Test hook names driven by the debug panel.
    static constexpr const char* TestForceBackupName = "TestForceBackup";
    static constexpr const char* AdUseTestIdName = "AdUseTest";
    static constexpr const char* AdUseBackupName = "AdUseBackup";
    static constexpr const char* AdUseBackupBannerInterName = "AdUseBackupBannerInter";
    static constexpr const char* AdUseBackupRewardInterName = "AdUseBackupRewardInter";
    static constexpr const char* TestInterstitialName = "TestInterstitial";
    static constexpr const char* TestVideoRewardName = "TestVideoReward";

    static constexpr const char* kTemplateName = "AdsManager";
    static constexpr const char* kNoInstanceError =
        "[AdsManager] could not find the AdsManager object. Please ensure you have added the "
        "AdsManager Prefab to your scene.";
    static constexpr const char* kCheckInstanceError =
        "AdsManager could not find the AdsManager object. Please ensure you have added the "
        "Base/Plugins/Resources/AdsManager Prefab to your scene.";
    static constexpr const char* kSettingsMissingError =
        "[AdsManager]AdsSettings NULL --> Please creat from Base SDK/Ads Settings";

    // Per instance, set in the scene: turns the debug lines on.
    bool isDebug = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;

    // ---- live instance and start-up ----
    static AdsManager* instance();
    // Makes sure a live instance exists, creating it from the "AdsManager" template; throws
    // std::runtime_error with kCheckInstanceError when there still is none.
    static void CheckInstance();
    // The template CheckInstance creates the manager from (the scene layer supplies one with
    // the adapters; the default holds the manager alone). An empty template means none.
    static void SetTemplate(Prefab prefab);
    // Starts the networks once (timed sequence). Run it on the live instance with StartDOInit.
    static Routine DOInit();
    static void StartDOInit();
    static inline bool IsInit = false;

    // ---- networks ----
    static void RegisterNetwork(AdMediation mediation, IAdNetwork* network);
    static void UnregisterNetwork(AdMediation mediation, IAdNetwork* network);
    // The registered entry, null when the network has none.
    static IAdNetwork* Network(AdMediation mediation);

    // ---- derived values ----
    // The settings asset; throws std::runtime_error(kSettingsMissingError) when there is none.
    static AdsSettings& SettingsAds();
    static std::vector<AdMediation> AdsNetwork();
    static AdMediation DefaultMediation();
    // The data root's records when it has them (they then become the fallback), else the
    // fallbacks.
    static std::shared_ptr<AdsUserData> UserData();
    static std::shared_ptr<AdsGameConfig> GameConfig();
    static bool IsNotShowAds();
    static bool IsConnected();
    // The network is one of the configured ones (AdsNetwork).
    static bool UsesNetwork(AdMediation mediation);
    static bool RewardIsReady();
    static bool InterIsReady();

    // ---- pacing ----
    static bool IsTimeToShowAds();
    static bool IsTimeToShowAdOpen();
    // Moment of the last full-screen success or close, in seconds of the ad clock (unscaled
    // engine time).
    static double LastTimeShowAd();
    static void LastTimeShowAd(double value);
    static double Now();

    static inline bool isTimeToShowAds = true;
    static inline bool isTimeToShowAdOpen = true;
    static inline int32_t TotalInterSuccess = 0;
    static inline int32_t TotalRewardSuccess = 0;
    static inline int32_t TotalSuccess = 0;
    static inline AdEvent LastAdEvent = AdEvent::None;
    static inline AdType LastAdType = AdType::Inter;
    static inline AdMediation LastMediation = AdMediation::NONE;
    static inline bool interToReward = false;
    static inline bool rewardToInter = false;
    static inline bool TestForceBackup = false;
    // (type, event, placement, item) for every status.
    static Event<AdType, AdEvent, const std::string&, const std::string&> OnStateChanged;
    // (type, placement) once for every ad the game asks for, before the pacing rules decide
    // whether it may show; an interstitial served as a rewarded video counts once, as asked.
    static Event<AdType, const std::string&> OnRequested;

    // ---- requests ----
    static void ShowInterstitial(AdCallback onSuccess,
                                 std::optional<std::string> placementName = "default",
                                 std::optional<std::string> itemName = "default",
                                 bool forceToShow = false);
    static void ShowVideoReward(AdCallback onSuccess,
                                std::optional<std::string> placementName = "default",
                                std::optional<std::string> itemName = "default");

    // ---- status hub ----
    // An absent placement or item stays absent: its analytics parameters cannot be built.
    static void SetStatus(AdType adType, AdEvent adEvent, std::optional<std::string> placementName,
                          std::optional<std::string> itemName, AdMediation mediation,
                          const std::string& adUnitId);
    static void ShowNotice(AdEvent status);
    // true: fade the master volume out and stop game time; false: restore both.
    static void PauseApp(bool pause);
    static void SetVolumeFade(float endValue, float duration);
    // The listener's global volume.
    static float MasterVolume();
    static void MasterVolume(float value);

    // ---- banners, rectangle, app-open ----
    static inline bool IsShowBannerRequest = true;
    static inline bool IsShowBannerRectangleRequest = false;
    // Every banner-aware layout area that exists.
    static inline std::vector<Ref<AdsBannerArea>> AdsBannerAreaList;
    // The root rectangle of the interface the banner areas are measured against; when unset,
    // the UI animation manager's root, or the first such manager's rectangle in the scene.
    Ref<RectTransform> parentTransform;
    static RectTransform* BannerRoot();
    static void InitBanner();
    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();
    static void ShowBannerRectangle(BannerPos position, Vector2Int offsetPosition = {});
    static void HideBannerRectangle();
    static void UpdateBannerArea();
    // Offers the app-open ad (or an interstitial in its place) when the game comes back.
    static Routine ShowAdOpen();

    // ---- logging ----
    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);
    static void LogException(const std::exception& error);

    // ---- analytics ----
    static std::string InternetStatus();
    static AdParams ParamsBase(AdType adType, std::optional<std::string> placementName,
                               std::optional<std::string> itemName, AdMediation mediation,
                               std::optional<std::string> adUnitId);
    static void LogEvent(AdType adType, const std::string& eventName,
                         const AdParams* eventParams = nullptr);
    static void LogEvent(AdType adType, AdEvent adEvent, const AdParams* eventParams = nullptr);
    static void LogEventError(AdType adType, AdEvent adEvent, const AdParams* eventParams);
    static void LogEventLoadTime(AdType adType, double seconds);
    // A paid impression. ironSource passes its impression record, AdMob its paid value.
    struct IronImpression {
        std::string adNetwork, adUnit, instanceName, country;
        std::optional<double> revenue, lifetimeRevenue;
    };
    struct AdmobPaidValue {
        int64_t valueMicros = 0;
        std::string currencyCode;
    };
    static void LogImpressionData(AdMediation mediation, const IronImpression& data,
                                  const std::string& adUnitId = "");
    static void LogImpressionData(AdMediation mediation, const AdmobPaidValue& data,
                                  const std::string& adUnitId = "");
    static std::string RegexString(std::optional<std::string> value);
    static void LogAppsFlyer(AdType adType, AdEvent adEvent, const std::string& placementName,
                             const std::string& itemName);
    // Where events go instead of the analytics front and the attribution client: (service
    // "firebase" or "appsflyer", name, parameters). Tests and tools capture events with it.
    using AnalyticsSink =
        std::function<void(const std::string&, const std::string&, const AdParams&)>;
    static void SetAnalyticsSink(AnalyticsSink sink);
    // Where the connection kind comes from ("Wifi", "Carrier" or "None"); when unset, the
    // installed service clients' reachability, else "Wifi".
    static void SetInternetSource(std::function<std::string()> source);
    // The game's hidden debug switch, as the adapters read it for error details.
    static bool DebugModeIsOn();
    static inline double revenue = 0;
    static inline std::string ad_network;
    static inline std::string ad_unit_name;
    static inline std::string ad_format;
    static inline std::string country;
    static inline double lifetime_revenue = 0;
    static inline std::string currency = "USD";

    // ---- test tools ----
    static void TriggerEvent(const std::string& eventName, bool isOn);
    static void TestInterstitial();
    static void TestVideoReward();
    static void InvokeAction(const std::string& action);

    // Puts the class-wide state back to how a fresh run starts it.
    static const ClassState classState;

  private:
    void UserData_OnVIPChanged(bool isVIP);
    void OnRemovedAdsChanged(bool isRemovedAds);
    static void SendEvent(const std::string& service, const std::string& name,
                          const AdParams& params);

  public:
    // Runs AdMob's timed start-up on this instance and then the given format starter.
    void StartAdmobWith(void (IAdNetwork::*starter)());

  private:
    static void RouteInterstitial(const AdCallback& onSuccess, const std::string& placement,
                                  const std::string& item);
    static void RouteVideoReward(const AdCallback& onSuccess, const std::string& placement,
                                 const std::string& item);
    // ShowVideoReward without announcing the request (an interstitial served as a video).
    static void ServeVideoReward(AdCallback onSuccess, std::optional<std::string> placementName,
                                 std::optional<std::string> itemName);
    static bool PacingTest(bool open);
    // The start-up's class-wide state back to a fresh run's.
    static void ResetStartup();

    static inline LiveInstance<AdsManager> instance_;
    static inline bool initRunning_ = false;
    // Moment of the last full-screen success or close; a fresh run starts 600 s after it.
    static inline double lastTimeShowAd_ = -600;
    Connection vipChanged_, removedAdsChanged_;
};

}  // namespace wy
