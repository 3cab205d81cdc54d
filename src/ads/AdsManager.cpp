// The ad manager's live instance and lifecycle, the values it derives from the settings and
// the player data, its log lines and its test tools. Its start-up, routes, pacing, status hub,
// banners and analytics live beside this file.

#include "ads/AdsManager.h"

#include "ads/AdsBannerArea.h"

#include <algorithm>

#include "debug/DebugMode.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/sdk/Services.h"

namespace wy {

Event<AdType, AdEvent, const std::string&, const std::string&> AdsManager::OnStateChanged;
Event<AdType, const std::string&> AdsManager::OnRequested;

namespace {

std::shared_ptr<AdsUserData> NewFallbackUser() {
    return std::make_shared<AdsUserData>();
}
std::shared_ptr<AdsGameConfig> NewFallbackConfig() {
    auto c = std::make_shared<AdsGameConfig>();
    c->timePlayToShowAd(15);
    c->timePlayToShowAdReduce(0);
    c->timePlayToShowOpenAd(15);
    c->timeToWaitOpenAd(5);
    return c;
}

// Both start non-null and are only replaced by non-null records, so UserData and GameConfig have
// something to return before any player data is loaded.
std::shared_ptr<AdsUserData> gUser = NewFallbackUser();
std::shared_ptr<AdsGameConfig> gConfig = NewFallbackConfig();
std::function<std::string()> gInternet;

std::string B(bool v) {
    return Format::Bool(v);
}

}  // namespace

// ---------------------------------------------------------------- live instance

AdsManager* AdsManager::instance() {
    return instance_.get();
}

void AdsManager::Awake() {
    Guarded("[AdsManager] ", [this] {
        // Only the manager that claims the live slot goes on. A second one logs a warning and
        // returns before it binds any action names.
        if (!instance_.Claim(this)) {
            Log::Warning("[AdsManager] Destroy" + instance_->name() + " (AdsManager)");
            return;
        }
        // A manager under a parent is not marked itself, so whether it outlives a scene change
        // depends on that parent.
        if (!transform().parent()) DontDestroyOnLoad(&gameObject());
        // These names are what InvokeAction passes to Invoke. The last two start ads with no
        // callback, so nobody is told the result.
        BindInvoke("DOInit", [] { StartDOInit(); });
        BindInvoke("InitBanner", [] { InitBanner(); });
        BindInvoke("ShowBanner", [] { ShowBanner(); });
        BindInvoke("HideBanner", [] { HideBanner(); });
        BindInvoke("DestroyBanner", [] { DestroyBanner(); });
        BindInvoke("HideBannerRectangle", [] { HideBannerRectangle(); });
        BindInvoke("UpdateBannerArea", [] { UpdateBannerArea(); });
        BindInvoke("TestInterstitial", [] { TestInterstitial(); });
        BindInvoke("TestVideoReward", [] { TestVideoReward(); });
        BindInvoke("ShowInterstitial", [] { ShowInterstitial(nullptr); });
        BindInvoke("ShowVideoReward", [] { ShowVideoReward(nullptr); });
    });
}

void AdsManager::Start() {
    // Both events feed IsNotShowAds. The handlers ignore the new value they are given, because
    // UpdateBannerArea reads the flags again from the player data.
    vipChanged_ = wy::UserData::OnVIPChanged.Add(this, &AdsManager::UserData_OnVIPChanged);
    removedAdsChanged_ =
        wy::UserData::OnRemovedAdsChanged.Add(this, &AdsManager::OnRemovedAdsChanged);
}

void AdsManager::UserData_OnVIPChanged(bool) {
    wy::Log::Info("UserData_OnVIPChanged");
    UpdateBannerArea();
}

void AdsManager::OnRemovedAdsChanged(bool) {
    wy::Log::Info("OnRemovedAdsChanged");
    UpdateBannerArea();
}

void AdsManager::OnDestroy() {
    // A start-up cut short by the live manager's end must not hold back the next one.
    if (instance_ == this || !instance_) initRunning_ = false;
}

void AdsManager::OnApplicationPause(bool pause) {
    Log::Info("OnApplicationPause " + B(pause));
    if (auto* iron = Network(AdMediation::IRON)) iron->OnApplicationPause(pause);
    // Only a return to the game after start-up has finished offers the app-open ad, whereas
    // ironSource is told of both pausing and resuming.
    if (!pause && IsInit) StartRoutine(ShowAdOpen());
}

// ---------------------------------------------------------------- derived values

AdsSettings& AdsManager::SettingsAds() {
    auto* s = AdsSettings::Instance();
    // AdsNetwork, DefaultMediation and UsesNetwork all pass through here, so they throw as well
    // when the settings are missing. Code that must cope without settings calls
    // AdsSettings::Instance and checks for null.
    if (!s) throw std::runtime_error(kSettingsMissingError);
    return *s;
}

std::vector<AdMediation> AdsManager::AdsNetwork() {
    return SettingsAds().adsNetWork;
}

AdMediation AdsManager::DefaultMediation() {
    auto& list = SettingsAds().adsNetWork;
    // The order of the configured list matters: its first entry is the default network.
    return list.empty() ? AdMediation::NONE : list.front();
}

std::shared_ptr<AdsUserData> AdsManager::UserData() {
    // The live record is kept, so if the data source later returns null, callers go on with the
    // last one seen and not a blank profile.
    if (auto live = AdsData::LiveUserData()) gUser = live;
    return gUser;
}

std::shared_ptr<AdsGameConfig> AdsManager::GameConfig() {
    if (auto live = AdsData::LiveGameConfig()) gConfig = live;
    return gConfig;
}

bool AdsManager::IsNotShowAds() {
    auto u = UserData();
    // Either flag is enough to stop ads.
    return u && (u->isVIP() || u->isRemovedAds());
}

bool AdsManager::IsConnected() {
    return InternetStatus() != "None";
}

bool AdsManager::UsesNetwork(AdMediation mediation) {
    const auto list = AdsNetwork();
    return std::find(list.begin(), list.end(), mediation) != list.end();
}

void AdsManager::SetInternetSource(std::function<std::string()> source) {
    gInternet = std::move(source);
}

std::string AdsManager::InternetStatus() {
    // A source set by SetInternetSource wins over the service clients. With neither, the result
    // stays "Wifi" and IsConnected is true.
    std::string s = "Wifi";
    if (gInternet)
        s = gInternet();
    else if (auto* services = sdk::Services::Current())
        s = sdk::Name(services->GetInternet());
    // Any other text, an empty one included, becomes "None". A source returning "Ethernet" would
    // therefore count as offline.
    return s == "Wifi" || s == "Carrier" ? s : "None";
}

bool AdsManager::DebugModeIsOn() {
    return DebugMode::IsOn();
}

// ---------------------------------------------------------------- logging

void AdsManager::Log(const std::string& text) {
    // Ordinary lines and warnings need a live manager with isDebug on, so they are dropped before
    // one exists. LogError and LogException write regardless.
    if (auto* self = instance(); self && self->isDebug) wy::Log::Info(text);
}

void AdsManager::LogWarning(const std::string& text) {
    if (auto* self = instance(); self && self->isDebug) wy::Log::Warning(text);
}

void AdsManager::LogError(const std::string& text) {
    wy::Log::Error(text);
}

void AdsManager::LogException(const std::exception& error) {
    wy::Log::Error(error.what());
}

// ---------------------------------------------------------------- test tools

void AdsManager::TriggerEvent(const std::string& eventName, bool isOn) {
    if (!instance()) return;
    if (eventName == TestForceBackupName) {
        TestForceBackup = isOn;
    } else if (eventName == AdUseTestIdName) {
        if (auto* s = AdsSettings::Instance()) s->useAdmobTestAdUnitId = isOn;
    } else if (eventName == AdUseBackupName) {
        // The switch is written into the record GameConfig returns, which is the live one when
        // there is one. Nothing here saves it.
        GameConfig()->adUseBackup = isOn;
    } else if (eventName == AdUseBackupBannerInterName) {
        GameConfig()->adUseBackupBannerInter = isOn;
    } else if (eventName == AdUseBackupRewardInterName) {
        GameConfig()->adUseBackupRewardInter = isOn;
    } else if (eventName == TestInterstitialName) {
        // The two test ads ignore isOn, so switching the entry off starts an ad just as switching
        // it on does.
        TestInterstitial();
    } else if (eventName == TestVideoRewardName) {
        TestVideoReward();
    }
}

void AdsManager::TestInterstitial() {
    // Backdates the last ad: with the clock at 1000 the stored moment is 820, which reads as 180
    // seconds ago.
    LastTimeShowAd(Now() - 180);
    // This outlasts the test, as the level threshold stays 0 in the current configuration record.
    if (auto c = GameConfig()) c->adShowFromLevel(0);
    ShowInterstitial([](AdEvent e, AdType) { LogWarning("Test Interstitial: " + Name(e)); },
                     "default", "default", true);
}

void AdsManager::TestVideoReward() {
    // Only 60 seconds here, and the request has no force argument to pass, unlike the interstitial
    // test.
    LastTimeShowAd(Now() - 60);
    ShowVideoReward([](AdEvent e, AdType) { LogWarning("Test VideoReward: " + Name(e)); },
                    "default", "default");
}

void AdsManager::InvokeAction(const std::string& action) {
    // The action runs 0.1 seconds later on the live manager; without one the request is dropped
    // silently.
    if (auto* self = instance()) self->Invoke(action, 0.1f);
}

// A new class-wide value needs a line here as well as its initializer, or it carries over from one
// run to the next. No line here clears gInternet.
const ClassState AdsManager::classState([] {
    ResetStartup();
    gUser = NewFallbackUser();
    gConfig = NewFallbackConfig();
    // Matches the initial -600 in the header but is relative to the clock, which may already have
    // advanced: at 50 the stored moment is -550.
    LastTimeShowAd(Now() - 600);
    isTimeToShowAds = true;
    isTimeToShowAdOpen = true;
    TotalInterSuccess = TotalRewardSuccess = TotalSuccess = 0;
    LastAdEvent = AdEvent::None;
    LastAdType = AdType::Inter;
    LastMediation = AdMediation::NONE;
    interToReward = rewardToInter = TestForceBackup = false;
    // The standard banner counts as wanted from the start, while the rectangle waits for an
    // explicit request.
    IsShowBannerRequest = true;
    IsShowBannerRectangleRequest = false;
    AdsBannerAreaList.clear();
    revenue = 0;
    ad_network.clear();
    ad_unit_name.clear();
    ad_format.clear();
    country.clear();
    lifetime_revenue = 0;
    currency = "USD";
});

}  // namespace wy
