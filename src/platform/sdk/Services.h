#pragma once
// Every simulated client of one run, over one scheduler and one analytics sink. The app builds
// it from the settings and its data directory, installs it as the current one, and pumps it at
// the start of every frame with the unscaled engine time.

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/Event.h"

#include "platform/sdk/AdmobClient.h"
#include "platform/sdk/AnalyticsSink.h"
#include "platform/sdk/AppsFlyerClient.h"
#include "platform/sdk/Firebase.h"
#include "platform/sdk/InertClients.h"
#include "platform/sdk/IronSourceClient.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/SdkScheduler.h"
#include "platform/sdk/TrackingConsent.h"

namespace wy::sdk {

class Services {
  public:
    static constexpr const char* kAnalyticsFile = "analytics.jsonl";

    // The sink writes to dataDir/analytics.jsonl and Remote Config caches in dataDir (when
    // dataDir is empty neither is kept).
    Services(SdkConfig config, const std::filesystem::path& dataDir);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The services the game reaches through the static accessors; null when none is installed.
    static Services* Current();
    static void SetCurrent(Services* services);

    void Pump(double now) { scheduler_.Pump(now); }
    // Pumps at the start of every engine frame with the unscaled engine time; undone by the
    // destructor.
    void AttachToEngine();
    void DetachFromEngine();
    // A change of reachability reaches every client.
    void SetInternet(Internet internet);
    Internet GetInternet() const;

    SdkScheduler& Scheduler() { return scheduler_; }
    AnalyticsSink& Sink() { return sink_; }
    admob::AdmobClient& Admob() { return *admob_; }
    ironsource::IronSourceClient& IronSource() { return *iron_; }
    MaxClient& Max() { return *max_; }
    InGameAdClient& InGameAds() { return inGame_; }
    firebase::FirebaseApp& App() { return *app_; }
    firebase::Analytics& Analytics() { return *analytics_; }
    firebase::RemoteConfig& Remote() { return *remote_; }
    firebase::Messaging& Messaging() { return *messaging_; }
    AppsFlyerClient& AppsFlyer() { return *appsFlyer_; }
    TrackingConsent& Tracking() { return *tracking_; }

  private:
    SdkScheduler scheduler_;  // first member: outlives every client
    AnalyticsSink sink_;
    mutable std::mutex mutex_;
    Internet internet_;
    std::unique_ptr<admob::AdmobClient> admob_;
    std::unique_ptr<ironsource::IronSourceClient> iron_;
    std::unique_ptr<MaxClient> max_;
    InGameAdClient inGame_;
    std::unique_ptr<firebase::FirebaseApp> app_;
    std::unique_ptr<firebase::Analytics> analytics_;
    std::unique_ptr<firebase::RemoteConfig> remote_;
    std::unique_ptr<firebase::Messaging> messaging_;
    std::unique_ptr<AppsFlyerClient> appsFlyer_;
    std::unique_ptr<TrackingConsent> tracking_;
    Connection frameHook_;
    Connection screenChanged_;
};

}  // namespace wy::sdk
