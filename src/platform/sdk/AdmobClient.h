#pragma once
// Simulated AdMob client: asynchronous initialisation with a status text, loading of full-screen
// ads per format for a unit id (latency, fill rate, failure modes), readiness, shows that open,
// record an impression, pay (micros and a currency code), grant the reward and close after the
// watch time, and banner views that load, show, hide, move and destroy. Every callback and
// event arrives on the scheduler's worker thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Event.h"

#include "platform/sdk/SdkScheduler.h"
#include "platform/sdk/SdkTypes.h"
#include "platform/sdk/Signal.h"

namespace wy::sdk::admob {

// Behaviour of the simulated network; tests and players set any situation through it.
struct SimConfig {
    Internet internet = Internet::Wifi;
    double fillRate = 1.0;       // share of loads that get an ad
    double latencyS = 0.5;       // load answer time
    double watchS = 5.0;         // time from open to close of a full-screen ad
    double initLatencyS = 0.25;  // initialisation answer time
    bool initNeverCompletes = false;
    double loadErrorRate = 0.0;  // share of loads that fail with loadErrorCode before filling
    int loadErrorCode = 0;       // ErrorCode used for those failures
    double showFailRate = 0.0;   // share of shows that fail instead of opening
    double rewardRate = 1.0;     // share of rewarded shows watched long enough for the reward
    double lateS = 0.0;          // extra delay on every callback
    std::string currency = "USD";
    int64_t bannerMicros = 900;
    int64_t interstitialMicros = 15000;
    int64_t rewardedMicros = 30000;
    int64_t appOpenMicros = 8000;
    float deviceScale = 3.0f;        // pixels per density-independent pixel
    float safeAreaWidthDp = 360.0f;  // 0 when the device does not tell
};

enum class Format { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen, Native };
const char* Name(Format format);

enum class DevicePlatform { Android, Ios };

// Load error codes, as the network numbers them.
enum ErrorCode : int { InternalError = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3 };
// Show error codes.
enum ShowErrorCode : int { ShowInternal = 0, AdReused = 1, AdNotReady = 2, AnotherAdShowing = 3 };

struct AdRequest {
    std::map<std::string, std::string> extras;
};

enum class Precision { Unknown, Estimated, PublisherProvided, Precise };

// A paid event: the amount in millionths of the currency unit.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
    Precision precision = Precision::Unknown;
};

struct Reward {
    std::string type;
    int amount = 0;
    std::string ToString() const;
};

struct InitStatus {
    std::string text;
    std::map<std::string, std::string> adapters;  // adapter name -> state text
};

struct AdSize {
    int widthDp = 320;
    int heightDp = 50;
    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
    // Anchored adaptive banner for a width (portrait or landscape alike here).
    static AdSize Adaptive(int widthDp);
};

class AdmobClient;
struct ClientCore;

// A loaded interstitial, rewarded, rewarded-interstitial or app-open ad.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    Format GetFormat() const { return format_; }
    const std::string& UnitId() const { return unitId_; }
    std::string ResponseInfo() const;
    // True while loaded, not yet shown and not destroyed.
    bool CanShow() const;
    // Opens at once and closes after the watch time; `onReward` runs before the close when the
    // user earned the reward (rewarded formats only).
    void Show(std::function<void(const Reward&)> onReward = {});
    // No event after this; every handler is dropped.
    void Destroy();
    bool IsDestroyed() const;

    Signal<> Opened;
    Signal<> Impression;
    Signal<AdValue> Paid;
    Signal<> Clicked;
    Signal<AdError> ShowFailed;
    Signal<> Closed;

    FullScreenAd(std::shared_ptr<ClientCore> core, Format format, std::string unitId,
                 std::string responseId);

  private:
    std::shared_ptr<ClientCore> core_;
    Format format_;
    std::string unitId_;
    std::string responseId_;
    mutable std::mutex mutex_;
    bool shown_ = false;
    bool destroyed_ = false;
};

// A banner of a fixed size at an anchored edge or at a custom position (density-independent
// pixels from the top-left corner). A view shows itself when it loads unless it was hidden.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    enum class Anchor { Top, Bottom, Custom };

    void Load(const AdRequest& request = {});
    void Show();
    void Hide();
    void Destroy();
    void SetPosition(Anchor anchor);
    void SetPosition(int xDp, int yDp);
    // No event after this; every handler is dropped.

    const std::string& UnitId() const { return unitId_; }
    AdSize Size() const { return size_; }
    float WidthInPixels() const;
    float HeightInPixels() const;
    Anchor GetAnchor() const;
    int X() const;
    int Y() const;
    bool IsLoaded() const;
    bool IsVisible() const;
    bool IsDestroyed() const;
    std::string ResponseInfo() const;
    AdRequest LastRequest() const;
    // The player taps a shown banner: clicked, then its full-screen content opens and, after
    // the watch time, closes.
    void SimulateClick();

    Signal<> Loaded;
    Signal<AdError> LoadFailed;
    Signal<> Impression;
    Signal<AdValue> Paid;
    Signal<> Clicked;
    Signal<> Opened;  // the user opened the ad's full-screen content
    Signal<> Closed;

    BannerView(std::shared_ptr<ClientCore> core, std::string unitId, AdSize size, Anchor anchor,
               int xDp, int yDp);

  private:
    void RecordImpressionIfDue();

    std::shared_ptr<ClientCore> core_;
    std::string unitId_;
    AdSize size_;
    mutable std::mutex mutex_;
    Anchor anchor_;
    int x_ = 0, y_ = 0;
    bool visible_ = true;
    bool loaded_ = false;
    bool impressionMade_ = false;
    bool destroyed_ = false;
    uint64_t loadSerial_ = 0;
    std::string responseId_;
    AdRequest lastRequest_;
};

class AdmobClient {
  public:
    using InitCallback = std::function<void(const InitStatus&)>;
    using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

    AdmobClient(SdkScheduler& scheduler, SimConfig config);
    ~AdmobClient();

    void SetConfig(const SimConfig& config);
    SimConfig Config() const;

    void Initialize(InitCallback onComplete);
    bool IsInitialized() const;
    void DisableMediationInitialization();
    void SetIosAppPauseOnBackground(bool pause);
    bool MediationInitializationDisabled() const;

    // Loads an ad of a full-screen format; the callback gets the ad or the load error.
    void Load(Format format, const std::string& unitId, const AdRequest& request,
              LoadCallback onLoaded);
    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                             BannerView::Anchor anchor);
    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, int xDp,
                                             int yDp);

    float DeviceScale() const;
    float SafeAreaWidthDp() const;

    // The network's published test unit ids.
    static std::string TestUnitId(Format format, DevicePlatform platform);
    static bool IsTestUnitId(std::string_view unitId);

  private:
    std::shared_ptr<BannerView> Track(std::shared_ptr<BannerView> view);
    std::shared_ptr<ClientCore> core_;
    std::mutex bannersMutex_;
    std::vector<std::weak_ptr<BannerView>> banners_;
    Connection bannersShown_;
};

}  // namespace wy::sdk::admob
