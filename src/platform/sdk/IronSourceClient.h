#pragma once
// Simulated ironSource client: one agent that initialises with an app key and ad units, loads
// and shows interstitials and rewarded videos (ready / available events, placements, rewards),
// keeps one banner at the top or bottom edge, and reports impression-level revenue. Errors carry
// an integer code and a description. Every event arrives on the scheduler's worker thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/sdk/SdkScheduler.h"
#include "platform/sdk/SdkTypes.h"
#include "platform/sdk/Signal.h"

namespace wy::sdk::ironsource {

struct SimConfig {
    Internet internet = Internet::Wifi;
    double fillRate = 1.0;
    double latencyS = 0.5;
    double watchS = 5.0;
    double initLatencyS = 0.25;
    bool initNeverCompletes = false;
    double loadErrorRate = 0.0;  // share of loads failing with loadErrorCode before filling
    int loadErrorCode = 510;
    double showFailRate = 0.0;  // share of shows failing with showFailCode instead of opening
    int showFailCode = 1036;
    double rewardRate = 1.0;  // share of rewarded shows watched long enough for the reward
    double lateS = 0.0;       // extra delay on every event
    double interstitialRevenue = 0.012;  // per impression, in currency units
    double rewardedRevenue = 0.025;
    double bannerRevenue = 0.0009;
    std::string country = "US";
    std::string adNetwork = "ironSource";
    std::string instanceName = "Bidding";
};

enum class AdUnit { RewardedVideo, Interstitial, Banner };
const char* Name(AdUnit unit);  // "rewarded_video", "interstitial", "banner"

// Error codes of the client.
enum ErrorCode : int {
    NotInitialized = 508,
    NoFill = 509,
    LoadFailed = 510,
    NoInternet = 520,
    AlreadyShowing = 1022,
    ShowFailedCode = 1036,
};

struct IronError {
    int code = 0;
    std::string description;
    std::string ToString() const;  // "<code> : <description>"
};

struct AdInfo {
    std::string auctionId;
    std::string adUnit;
    std::string adNetwork;
    std::string instanceName;
    std::string instanceId;
    std::string country;
    double revenue = 0;
    std::string precision;
    std::string ToString() const;
};

struct ImpressionData {
    std::string auctionId;
    std::string adUnit;
    std::string country;
    std::string placement;
    std::string adNetwork;
    std::string instanceName;
    std::string instanceId;
    std::string precision;
    std::string segmentName;
    std::optional<double> revenue;
    std::optional<double> lifetimeRevenue;
    std::string allData;  // every field as one JSON text
};

struct Placement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

enum class BannerSize { Banner, Large, Rectangle, Smart };
enum class BannerPosition { Top, Bottom };

class IronSourceClient {
  public:
    IronSourceClient(SdkScheduler& scheduler, SimConfig config);
    ~IronSourceClient();

    void SetConfig(const SimConfig& config);
    SimConfig Config() const;

    void Init(const std::string& appKey, const std::vector<AdUnit>& units);
    bool IsInitialized() const;
    void ValidateIntegration();
    void SetAdaptersDebug(bool on);
    void ShouldTrackNetworkState(bool on);
    // The application went to the background (true) or came back (false).
    void OnApplicationPause(bool paused);
    bool IsApplicationPaused() const;
    std::string AdvertiserId() const;

    Signal<> InitCompleted;
    Signal<IronError> InitFailed;
    Signal<ImpressionData> ImpressionDataReady;

    void LoadInterstitial();
    bool IsInterstitialReady() const;
    void ShowInterstitial(const std::string& placement = "DefaultInterstitial");
    Signal<AdInfo> InterstitialReady;
    Signal<IronError> InterstitialLoadFailed;
    Signal<AdInfo> InterstitialOpened;
    Signal<AdInfo> InterstitialShowSucceeded;
    Signal<IronError, AdInfo> InterstitialShowFailed;
    Signal<AdInfo> InterstitialClicked;
    Signal<AdInfo> InterstitialClosed;

    void LoadRewardedVideo();
    bool IsRewardedVideoAvailable() const;
    void ShowRewardedVideo(const std::string& placement = "DefaultRewardedVideo");
    Signal<AdInfo> RewardedVideoAvailable;
    Signal<> RewardedVideoUnavailable;
    Signal<AdInfo> RewardedVideoReady;
    Signal<IronError> RewardedVideoLoadFailed;
    Signal<AdInfo> RewardedVideoOpened;
    Signal<Placement, AdInfo> RewardedVideoRewarded;
    Signal<IronError, AdInfo> RewardedVideoShowFailed;
    Signal<Placement, AdInfo> RewardedVideoClicked;
    Signal<AdInfo> RewardedVideoClosed;

    void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement = "");
    void DisplayBanner();
    void HideBanner();
    void DestroyBanner();
    bool IsBannerLoaded() const;
    bool IsBannerVisible() const;
    BannerPosition BannerPositionNow() const;
    // The player taps the shown banner: clicked and screen presented, dismissed after the watch
    // time.
    void SimulateBannerClick();
    Signal<AdInfo> BannerLoaded;
    Signal<IronError> BannerLoadFailed;
    Signal<AdInfo> BannerScreenPresented;
    Signal<AdInfo> BannerScreenDismissed;
    Signal<AdInfo> BannerClicked;

    struct Core;

  private:
    void LoadFullScreen(AdUnit unit);
    void ShowFullScreen(AdUnit unit, const std::string& placement);
    void RecordBannerImpression();

    std::shared_ptr<Core> core_;
    Connection bannerShown_;
};

}  // namespace wy::sdk::ironsource
