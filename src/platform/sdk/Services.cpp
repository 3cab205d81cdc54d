#include "platform/sdk/Services.h"

#include <atomic>

#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/Time.h"

namespace wy::sdk {

namespace {
std::atomic<Services*> gCurrent{nullptr};
}

Services* Services::Current() {
    return gCurrent.load();
}
void Services::SetCurrent(Services* services) {
    gCurrent.store(services);
}

Services::Services(SdkConfig config, const std::filesystem::path& dataDir)
    : internet_(config.internet) {
    config.SpreadInternet();
    if (!dataDir.empty()) {
        sink_.Open(dataDir / kAnalyticsFile);
        config.remote.dataDir = dataDir;
    }
    admob_ = std::make_unique<admob::AdmobClient>(scheduler_, config.admob);
    iron_ = std::make_unique<ironsource::IronSourceClient>(scheduler_, config.ironsource);
    max_ = std::make_unique<MaxClient>(scheduler_);
    app_ = std::make_unique<firebase::FirebaseApp>(scheduler_, config.firebaseApp);
    analytics_ = std::make_unique<firebase::Analytics>(sink_);
    remote_ = std::make_unique<firebase::RemoteConfig>(scheduler_, config.remote);
    messaging_ = std::make_unique<firebase::Messaging>(scheduler_, config.messaging);
    appsFlyer_ = std::make_unique<AppsFlyerClient>(sink_);
    tracking_ = std::make_unique<TrackingConsent>(scheduler_, config.tracking);
    // The simulated device is the screen the game is shown on once that screen says what it is:
    // its density and its safe width in density-independent pixels.
    // Until then the configured device stands.
    auto follow = [this](const ScreenMetrics& m) {
        if (m.dpi <= 0 || m.safeW <= 0) return;
        auto a = admob_->Config();
        a.deviceScale = m.dpi / 160.0f;
        a.safeAreaWidthDp = m.safeW / a.deviceScale;
        admob_->SetConfig(a);
    };
    if (Screen::metrics() != ScreenMetrics{}) follow(Screen::metrics());
    screenChanged_ = Screen::OnChanged.Add(follow);
}

void Services::AttachToEngine() {
    if (frameHook_ || !Engine::IsRunning()) return;
    frameHook_ = Engine::AddFrameHook([this] { Pump(Time::realtimeSinceStartup()); });
    // Lines carry game time. Callbacks only run while the frame waits in Pump, so reading the
    // engine's time from one of them does not race with the frame.
    sink_.SetClock([] { return Time::time(); });
}

void Services::DetachFromEngine() {
    frameHook_.Disconnect();
}

Services::~Services() {
    DetachFromEngine();
    if (Current() == this) SetCurrent(nullptr);
    // Nothing may run while the clients go away.
    scheduler_.Shutdown();
}

void Services::SetInternet(Internet internet) {
    {
        std::lock_guard lock(mutex_);
        internet_ = internet;
    }
    auto a = admob_->Config();
    a.internet = internet;
    admob_->SetConfig(a);
    auto i = iron_->Config();
    i.internet = internet;
    iron_->SetConfig(i);
    remote_->SetInternet(internet);
}

Internet Services::GetInternet() const {
    std::lock_guard lock(mutex_);
    return internet_;
}

}  // namespace wy::sdk
