#include "ads/AdsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ads/ATTHelper.h"
#include "ads/AdsToast.h"
#include "debug/DebugMode.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/sdk/Services.h"

namespace wy {

Event<AdType, AdEvent, const std::string&, const std::string&> AdsManager::OnStateChanged;

namespace {

std::map<AdMediation, IAdNetwork*>& Registry() {
    static std::map<AdMediation, IAdNetwork*> registry;
    return registry;
}

Prefab DefaultTemplate() {
    return Prefab{AdsManager::kTemplateName, [](GameObject& go) { go.AddComponent<AdsManager>(); }};
}
Prefab& Template() {
    static Prefab prefab = DefaultTemplate();
    return prefab;
}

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

std::shared_ptr<AdsUserData> gUser = NewFallbackUser();
std::shared_ptr<AdsGameConfig> gConfig = NewFallbackConfig();
double gLastTimeShowAd = -600;
std::function<std::string()> gInternet;
std::function<bool()> gDebugMode;

std::string B(bool v) {
    return Format::Bool(v);
}

bool Contains(const std::vector<AdMediation>& list, AdMediation m) {
    return std::find(list.begin(), list.end(), m) != list.end();
}

// ---- routing tables ----

enum class Fmt { Inter, Reward, RewardInter, BannerInter };
enum class Cond {
    Primary,  // the default network has it ready and the test switch is off
    Ready,    // the row's network is configured and has it ready
    Switch,   // the format switch of the request is on and the network has it ready
};
enum class Line { None, Info, Warning };
enum class Gate { Always, AdUseBackup, AdUseBackupRewardInter, AdUseBackupBannerInter };

struct RouteRow {
    AdMediation net;
    Fmt fmt;
    Cond cond;
    Line line;
    const char* text;
    const char* suffix;  // route event, null for none
};
struct BackupCase {
    Gate gate;
    Fmt fmt;
    const char* line;
};
struct RouteTable {
    std::vector<RouteRow> rows;
    const char* fallback;  // the warning when nothing is ready
    bool backupNeedsAdmob;
    std::vector<BackupCase> backup;
};

constexpr auto IRON = AdMediation::IRON;
constexpr auto MAX = AdMediation::MAX;
constexpr auto ADMOB = AdMediation::ADMOB;

// The table of the default network; an empty one for a network that routes nothing.
const RouteTable& ForDefault(AdMediation def, const RouteTable& iron, const RouteTable& max,
                             const RouteTable& admob) {
    static const RouteTable none{};
    switch (def) {
        case AdMediation::IRON:
            return iron;
        case AdMediation::MAX:
            return max;
        case AdMediation::ADMOB:
            return admob;
        default:
            return none;
    }
}

const RouteTable& InterTable(AdMediation def) {
    static const RouteTable iron{
        {{IRON, Fmt::Inter, Cond::Primary, Line::Info, "[AdsManager] ShowInterstitial IRON Show",
          nullptr},
         {MAX, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> MAX Show", "_iron_max"},
         {ADMOB, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> ADMOB Show Inter", "_iron_admob_inter"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> ADMOB Show Reward Inter",
          "_iron_admob_reward_inter"},
         {ADMOB, Fmt::BannerInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> ADMOB Show Banner Inter",
          "_iron_admob_banner_inter"},
         {IRON, Fmt::Reward, Cond::Switch, Line::Warning,
          "[AdsManager] ShowInterstitial IRON Inter --> IRON Reward", "_Reward"}},
        "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{Gate::AdUseBackup, Fmt::Inter,
          "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
         {Gate::AdUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init InterReward"},
         {Gate::AdUseBackupBannerInter, Fmt::BannerInter,
          "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init "
          "InterBanner"}}};
    static const RouteTable max{
        {{MAX, Fmt::Inter, Cond::Primary, Line::Info, "[AdsManager] ShowInterstitial MAX Show",
          nullptr},
         {IRON, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> IRON Show", "_max_iron"},
         {ADMOB, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> ADMOB Show", "_max_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> ADMOB Show", "_max_admob_reward_inter"},
         {ADMOB, Fmt::BannerInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> ADMOB Show Banner Inter",
          "_max_admob_banner_inter"},
         {MAX, Fmt::Reward, Cond::Switch, Line::Warning,
          "[AdsManager] ShowInterstitial MAX Inter --> MAX Reward", "_Reward"}},
        "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{Gate::AdUseBackup, Fmt::Inter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
         {Gate::AdUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
         {Gate::AdUseBackupBannerInter, Fmt::BannerInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner "
          "Inter"}}};
    static const RouteTable admob{
        {{ADMOB, Fmt::Inter, Cond::Ready, Line::Warning, "[AdsManager] ShowInterstitial ADMOB show",
          "_max_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show", "_max_admob_reward_inter"},
         {ADMOB, Fmt::BannerInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show Banner Inter",
          "_max_admob_banner_inter"},
         {ADMOB, Fmt::Reward, Cond::Switch, Line::Warning,
          "[AdsManager] ShowInterstitial ADMOB Inter --> ADMOB Reward", "_Reward"}},
        "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        false,
        {{Gate::AdUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
         {Gate::AdUseBackupBannerInter, Fmt::BannerInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner "
          "Inter"}}};
    return ForDefault(def, iron, max, admob);
}

const RouteTable& RewardTable(AdMediation def) {
    static const RouteTable iron{
        {{IRON, Fmt::Reward, Cond::Primary, Line::None, nullptr, nullptr},
         {MAX, Fmt::Reward, Cond::Ready, Line::Warning, "[AdsManager] ShowVideoReward IRON --> MAX",
          "_iron_max"},
         {ADMOB, Fmt::Reward, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward IRON --> ADMOB", "_iron_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward IRON --> ADMOB", "_iron_admob_reward_inter"},
         {IRON, Fmt::Inter, Cond::Switch, Line::Warning,
          "[AdsManager] ShowVideoReward IRON Reward --> IRON Inter", "_Inter"}},
        "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{Gate::AdUseBackup, Fmt::Reward,
          "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
         {Gate::AdUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward "
          "Inter"}}};
    static const RouteTable max{
        {{MAX, Fmt::Reward, Cond::Primary, Line::None, nullptr, nullptr},
         {IRON, Fmt::Reward, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward MAX --> IRON", "_max_iron"},
         {ADMOB, Fmt::Reward, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward MAX --> ADMOB", "_max_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward MAX --> ADMOB RewardInter", "_max_admob_reward_inter"},
         {MAX, Fmt::Inter, Cond::Switch, Line::Warning,
          "[AdsManager] ShowVideoReward MAX Reward --> MAX Inter", "_Inter"}},
        "[AdsManager] ShowVideoReward MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{Gate::AdUseBackup, Fmt::Reward,
          "[AdsManager] ShowInterstitial MAX Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
         {Gate::AdUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial MAX Reward --> NOT AVAIABLE --> ADMOB Init Reward "
          "Inter"}}};
    static const RouteTable admob{
        {{ADMOB, Fmt::Reward, Cond::Ready, Line::Warning, "[AdsManager] ShowVideoReward ADMOB Show",
          "_iron_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward ADMOB --> ADMOB RewardInter", "_iron_admob_reward_inter"},
         {ADMOB, Fmt::Inter, Cond::Switch, Line::Warning,
          "[AdsManager] ShowVideoReward ADMOB Reward --> ADMOB Inter", "_Inter"}},
        "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
        false,
        {{Gate::Always, Fmt::Reward,
          "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
         {Gate::AdUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward "
          "Inter"}}};
    return ForDefault(def, iron, max, admob);
}

bool Ready(AdMediation m, Fmt f) {
    auto* n = AdsManager::Network(m);
    if (!n) return false;
    switch (f) {
        case Fmt::Inter:
            return n->InterIsReady();
        case Fmt::Reward:
            return n->RewardIsReady();
        case Fmt::RewardInter:
            return n->RewardInterIsReady();
        case Fmt::BannerInter:
            return n->BannerInterIsReady();
    }
    return false;
}

bool IsStarted(IAdNetwork& n, Fmt f) {
    switch (f) {
        case Fmt::Inter:
            return n.IsInitInter();
        case Fmt::Reward:
            return n.IsInitReward();
        case Fmt::RewardInter:
            return n.IsInitRewardInter();
        case Fmt::BannerInter:
            return n.IsInitBannerInter();
    }
    return true;
}

void (IAdNetwork::*Starter(Fmt f))() {
    switch (f) {
        case Fmt::Inter:
            return &IAdNetwork::InitInter;
        case Fmt::Reward:
            return &IAdNetwork::InitReward;
        case Fmt::RewardInter:
            return &IAdNetwork::InitRewardInter;
        case Fmt::BannerInter:
            return &IAdNetwork::InitBannerInter;
    }
    return &IAdNetwork::InitInter;
}

AdType TypeOf(Fmt f) {
    switch (f) {
        case Fmt::Inter:
            return AdType::Inter;
        case Fmt::Reward:
            return AdType::Reward;
        case Fmt::RewardInter:
            return AdType::InterReward;
        case Fmt::BannerInter:
            return AdType::InterBanner;
    }
    return AdType::Inter;
}

// Asks a network to show a format. A network without an adapter answers as an adapter without
// a live instance does.
void CallShow(AdMediation m, Fmt f, const AdCallback& cb, const std::string& placement,
              const std::string& item) {
    auto* n = AdsManager::Network(m);
    if (!n) {
        Log::Error(Name(m) + " instance NULL");
        if (cb) cb(AdEvent::ShowNotAvailable, TypeOf(f));
        return;
    }
    switch (f) {
        case Fmt::Inter:
            n->ShowInterstitial(cb, placement, item);
            break;
        case Fmt::Reward:
            n->ShowVideoRewarded(cb, placement, item);
            break;
        case Fmt::RewardInter:
            n->ShowRewardedInterstitial(cb, placement, item);
            break;
        case Fmt::BannerInter:
            n->ShowBannerInterstitial(cb, placement, item, 10);
            break;
    }
}

bool GateOn(Gate g, const AdsGameConfig& c) {
    switch (g) {
        case Gate::Always:
            return true;
        case Gate::AdUseBackup:
            return c.adUseBackup;
        case Gate::AdUseBackupRewardInter:
            return c.adUseBackupRewardInter;
        case Gate::AdUseBackupBannerInter:
            return c.adUseBackupBannerInter;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- live instance

AdsManager* AdsManager::instance() {
    return instance_.get();
}

void AdsManager::Awake() {
    try {
        if (auto* existing = instance(); existing && existing != this) {
            Log::Warning("[AdsManager] Destroy" + existing->name() + " (AdsManager)");
            Destroy(&gameObject());
            return;
        }
        instance_ = this;
        if (!transform().parent()) DontDestroyOnLoad(&gameObject());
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
    } catch (const std::exception& e) {
        Log::Error(std::string("[AdsManager] Exception: ") + e.what());
    }
}

void AdsManager::Start() {
    wy::UserData::OnVIPChanged.Add(this, &AdsManager::UserData_OnVIPChanged);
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
    wy::UserData::OnVIPChanged.Remove(this, &AdsManager::UserData_OnVIPChanged);
    wy::UserData::OnRemovedAdsChanged.Remove(this, &AdsManager::OnRemovedAdsChanged);
    if (instance_.get() == this || !instance_) {
        instance_.reset();
        // A start-up cut short by the manager's end must not hold back the next one.
        initRunning_ = false;
    }
}

void AdsManager::OnApplicationPause(bool pause) {
    Log::Info("OnApplicationPause " + B(pause));
    if (auto* iron = Network(AdMediation::IRON)) iron->OnApplicationPause(pause);
    if (!pause && IsInit) StartRoutine(ShowAdOpen());
}

namespace {
void HideToastOnEnd(AdEvent e, AdType) {
    switch (e) {
        case AdEvent::LoadNoInternet:
        case AdEvent::LoadTimeOut:
        case AdEvent::ShowFailed:
        case AdEvent::Close:
        case AdEvent::ShowNoInternet:
        case AdEvent::ShowNotAvailable:
            AdsToast::HideLoading();
            break;
        default:
            break;
    }
}
}  // namespace

Routine AdsManager::ShowAdOpen() {
    co_await EndOfFrame();
    auto cfg = GameConfig();
    if (!cfg || !IsTimeToShowAdOpen()) co_return;
    const float wait = cfg->timeToWaitOpenAd();
    Log("[AdsManager] ShowAdOpen timeToWaitOpenAd: " + Format::Float(wait * 3));
    if (IsTimeToShowAdOpen() && wait > 0) {
        HideBanner();
        HideBannerRectangle();
        AdsToast::ShowLoading("Loading... please wait!", wait * 3);
        if (auto* admob = Network(AdMediation::ADMOB)) {
            co_await admob->ShowAppOpen(&HideToastOnEnd, "app_open", "default");
        } else {
            LogError("instance.admobAppOpen NULL");
            HideToastOnEnd(AdEvent::Exception, AdType::AppOpen);
        }
        co_await EndOfFrame();
    }
    Log("[AdsManager] DEFAULT ShowAdOpen adUseOpenBackup: " + B(cfg->adUseOpenBackup) +
        " InterIsReady: " + B(InterIsReady()));
    if (IsTimeToShowAdOpen() && cfg->adUseOpenBackup && InterIsReady()) {
        HideBanner();
        HideBannerRectangle();
        ShowInterstitial(&HideToastOnEnd, "app_open_inter", "app_open", true);
        co_await EndOfFrame();
        co_await EndOfFrame();
    } else {
        co_await EndOfFrame();
    }
    AdsToast::HideLoading();
    ShowBanner();
}

void AdsManager::CheckInstance() {
    if (instance()) return;
    if (Template()) Instantiate(Template());
    if (!instance()) throw std::runtime_error(kCheckInstanceError);
}

void AdsManager::SetTemplate(Prefab prefab) {
    Template() = std::move(prefab);
}

void AdsManager::StartDOInit() {
    if (auto* self = instance()) self->StartRoutine(DOInit());
}

Routine AdsManager::DOInit() {
    try {
        CheckInstance();
    } catch (const std::exception& e) {
        LogException(e);
        co_return;
    }
    if (IsInit) co_return;
    if (initRunning_) {
        // A second start waits for the first instead of starting the networks twice.
        co_await Until([] { return IsInit || !initRunning_; });
        co_return;
    }
    initRunning_ = true;
    co_await EndOfFrame();
    co_await ATTHelper::DOCheckATT();

    std::vector<AdMediation> list;
    bool backup = false;
    try {
        backup = GameConfig()->adUseBackup;
        list = backup ? AdsNetwork() : std::vector<AdMediation>{DefaultMediation()};
    } catch (const std::exception& e) {
        LogException(e);
        initRunning_ = false;
        co_return;
    }
    for (AdMediation m : list) {
        const std::string name = Name(m);
        auto* self = instance();
        bool debug = self && self->isDebug;
        if (m == AdMediation::MAX || m == AdMediation::IRON || m == AdMediation::ADMOB)
            Log("[AdsManager] Init " + name);
        IAdNetwork* net = Network(m);
        if (m == AdMediation::MAX || m == AdMediation::IRON) {
            if (net) net->Init(debug);
            co_await Seconds(0.25);
        } else if (m == AdMediation::ADMOB) {
            if (net) {
                if (backup)
                    co_await net->DOInit(
                        [] { Log::Info("AdmobHelper Init DONE but DON NOT AUTO LOAD"); },
                        TestForceBackup);
                else
                    co_await net->DOInit([] { Log::Info("AdmobHelper Init DONE --> AUTO LOAD"); },
                                         true);
            }
            co_await Seconds(0.25);
        } else {
            LogError("[AdsManager] Init " + name + " NOT SUPPORT");
            if (!backup) break;
        }
    }
    try {
        UpdateBannerArea();
    } catch (const std::exception& e) {
        LogException(e);
    }
    IsInit = true;
    initRunning_ = false;
}

// ---------------------------------------------------------------- networks

void AdsManager::RegisterNetwork(AdMediation mediation, IAdNetwork* network) {
    if (network)
        Registry()[mediation] = network;
    else
        Registry().erase(mediation);
}

void AdsManager::UnregisterNetwork(AdMediation mediation, IAdNetwork* network) {
    auto it = Registry().find(mediation);
    if (it != Registry().end() && (!network || it->second == network)) Registry().erase(it);
}

IAdNetwork* AdsManager::Network(AdMediation mediation) {
    auto it = Registry().find(mediation);
    return it == Registry().end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- derived values

AdsSettings& AdsManager::SettingsAds() {
    auto* s = AdsSettings::Instance();
    if (!s) throw std::runtime_error(kSettingsMissingError);
    return *s;
}

std::vector<AdMediation> AdsManager::AdsNetwork() {
    return SettingsAds().adsNetWork;
}

AdMediation AdsManager::DefaultMediation() {
    auto& list = SettingsAds().adsNetWork;
    return list.empty() ? AdMediation::NONE : list.front();
}

std::shared_ptr<AdsUserData> AdsManager::UserData() {
    if (auto live = AdsData::LiveUserData()) gUser = live;
    return gUser;
}

std::shared_ptr<AdsGameConfig> AdsManager::GameConfig() {
    if (auto live = AdsData::LiveGameConfig()) gConfig = live;
    return gConfig;
}

bool AdsManager::IsNotShowAds() {
    auto u = UserData();
    return u && (u->isVIP() || u->isRemovedAds());
}

bool AdsManager::IsConnected() {
    return InternetStatus() != "None";
}

bool AdsManager::RewardIsReady() {
    return Ready(IRON, Fmt::Reward) || Ready(MAX, Fmt::Reward) || Ready(ADMOB, Fmt::Reward);
}

bool AdsManager::InterIsReady() {
    return Ready(IRON, Fmt::Inter) || Ready(MAX, Fmt::Inter) || Ready(ADMOB, Fmt::Inter);
}

void AdsManager::SetInternetSource(std::function<std::string()> source) {
    gInternet = std::move(source);
}

std::string AdsManager::InternetStatus() {
    std::string s = "Wifi";
    if (gInternet)
        s = gInternet();
    else if (auto* services = sdk::Services::Current())
        s = sdk::Name(services->GetInternet());
    return s == "Wifi" || s == "Carrier" ? s : "None";
}

bool AdsManager::DebugModeIsOn() {
    return gDebugMode ? gDebugMode() : DebugMode::IsOn();
}

void AdsManager::SetDebugModeSource(std::function<bool()> source) {
    gDebugMode = std::move(source);
}

// ---------------------------------------------------------------- pacing

double AdsManager::Now() {
    return Time::realtimeSinceStartup();
}

double AdsManager::LastTimeShowAd() {
    return gLastTimeShowAd;
}

void AdsManager::LastTimeShowAd(double value) {
    gLastTimeShowAd = value;
}

bool AdsManager::PacingTest(bool open) {
    bool& result = open ? isTimeToShowAdOpen : isTimeToShowAds;
    auto u = UserData();
    auto c = GameConfig();
    if (!u || !c) return result;
    result = false;
    if (IsNotShowAds()) {
        LogWarning("[AdsManager] isVIP: " + B(u->isVIP()) + " isRemovedAds: " +
                   B(u->isRemovedAds()) + " isTimeToShowAdOpen --> return FALSE");
        return false;
    }
    bool bannerKind = LastAdType == AdType::Banner || LastAdType == AdType::Rectangle ||
                      LastAdType == AdType::BannerOpen;
    bool busy = LastAdEvent == AdEvent::ShowRequest || LastAdEvent == AdEvent::Show ||
                LastAdEvent == AdEvent::ShowSuccess || LastAdEvent == AdEvent::Close;
    if (!bannerKind && busy) {
        std::string head = "[AdsManager] is " + Name(LastAdType) + " is " + Name(LastAdEvent);
        if (open)
            LogWarning(head + " isTimeToShowAdOpen --> return FALSE");
        else
            Log::Warning(head + " --> return FALSE");
        return false;
    }
    float gap = open ? c->timePlayToShowOpenAd()
                     : c->timePlayToShowAd() + c->timePlayToShowAdReduce() *
                                                   static_cast<float>(std::min(TotalSuccess, 2));
    float elapsed = std::floor(static_cast<float>(Now() - gLastTimeShowAd));
    if (gap <= elapsed) {
        result = true;
        LogWarning(
            "[AdsManager] isTimeToShowAdOpen:  " + B(result) + " - totalTimePlay: " +
            Format::Number(elapsed, "#0.0") + " - timePlayToShowAds: " + Format::Float(gap) +
            " is " + Name(LastAdType) + " is " + Name(LastAdEvent) +
            (open ? " isTimeToShowAdOpen --> return TRUE" : " isTimeToShowAds --> return TRUE"));
    }
    return result;
}

bool AdsManager::IsTimeToShowAds() {
    return PacingTest(false);
}

bool AdsManager::IsTimeToShowAdOpen() {
    return PacingTest(true);
}

// ---------------------------------------------------------------- requests

namespace {

// Wraps a caller's callback so the request's error path can tell whether it has answered.
struct Answer {
    AdCallback wrapped;
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
    explicit Answer(AdCallback cb) {
        if (!cb) return;
        wrapped = [cb = std::move(cb), flag = answered](AdEvent e, AdType t) {
            *flag = true;
            cb(e, t);
        };
    }
};

std::string OrDefault(const std::optional<std::string>& name) {
    return name && !name->empty() ? *name : "default";
}

void Route(const RouteTable& table, AdType type, bool formatSwitch, Fmt ownFmt, AdMediation def,
           const AdCallback& cb, const std::string& p, const std::string& i) {
    auto list = AdsManager::AdsNetwork();
    for (const auto& row : table.rows) {
        bool take = false;
        switch (row.cond) {
            case Cond::Primary:
                take = Ready(row.net, row.fmt) && !AdsManager::TestForceBackup;
                break;
            case Cond::Ready:
                take = Contains(list, row.net) && Ready(row.net, row.fmt);
                break;
            case Cond::Switch:
                take = formatSwitch && Ready(row.net, row.fmt);
                break;
        }
        if (!take) continue;
        if (row.line == Line::Info) Log::Info(row.text);
        if (row.line == Line::Warning) Log::Warning(row.text);
        if (row.suffix) {
            auto params = AdsManager::ParamsBase(type, p, i, row.net, "none");
            AdsManager::LogEvent(type, "ad_" + Name(type) + row.suffix, &params);
        }
        CallShow(row.net, row.fmt, cb, p, i);
        return;
    }
    Log::Warning(table.fallback);
    CallShow(def, ownFmt, cb, p, i);
    if (table.backupNeedsAdmob && !Contains(list, ADMOB)) return;
    auto* admob = AdsManager::Network(ADMOB);
    if (!admob) return;
    auto cfg = AdsManager::GameConfig();
    for (const auto& c : table.backup) {
        if (!GateOn(c.gate, *cfg) || IsStarted(*admob, c.fmt)) continue;
        Log::Warning(c.line);
        if (auto* self = AdsManager::instance()) self->StartAdmobWith(Starter(c.fmt));
        return;
    }
}

}  // namespace

void AdsManager::ShowInterstitial(AdCallback onSuccess, std::optional<std::string> placementName,
                                  std::optional<std::string> itemName, bool forceToShow) {
    if (!instance()) {
        LogError(kNoInstanceError);
        if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Inter);
        return;
    }
    Answer answer(std::move(onSuccess));
    const AdCallback& cb = answer.wrapped;
    try {
        StartDOInit();
        auto cfg = GameConfig();
        interToReward = cfg->forceInterToReward;
        Log::Warning(fmt::format(
            "[AdsManager] ShowInterstitial IRON {0} MAX {1} ADMOB Inter {2} ADMOB InterReward {3} "
            "ADMOB InterBanner {4} LastAdEvent {5} IsTime {6} TotalSuccess {7} ",
            B(Ready(IRON, Fmt::Inter)), B(Ready(MAX, Fmt::Inter)), B(Ready(ADMOB, Fmt::Inter)),
            B(Ready(ADMOB, Fmt::RewardInter)), B(Ready(ADMOB, Fmt::BannerInter)), Name(LastAdEvent),
            B(IsTimeToShowAds()), TotalSuccess));
        auto user = UserData();
        int32_t fromLevel = cfg->adShowFromLevel();
        if (user->totalComplete < fromLevel) {
            Log::Warning(fmt::format(
                "[AdsManager] totalComplete/adShowFromLevel {}/{} --> return --> Please make sure "
                "UserData.totalComplete >= GameConfig.adShowFromLevel",
                user->totalComplete, fromLevel));
            return;
        }
        bool isTime = IsTimeToShowAds();
        if ((!forceToShow && !isTime) || IsNotShowAds()) {
            if (cb) cb(AdEvent::ShowNotTime, AdType::Inter);
            return;
        }
        const float ratioSetting = SettingsAds().ratioInterPerReward;
        if (ratioSetting > 0) {
            double ratio = (TotalInterSuccess + 0.001) / (TotalRewardSuccess + 1);
            if (ratio >= ratioSetting) {
                Log(fmt::format("[AdsManager] ShowInterstitial RatioInterPerReward {0}/{1}",
                                Format::Double(ratio), Format::Float(ratioSetting)));
                ShowVideoReward(cb, placementName, itemName);
                return;
            }
        }
        const AdMediation def = DefaultMediation();
        SetStatus(AdType::Inter, AdEvent::ShowRequest, placementName.value_or(""),
                  itemName.value_or(""), def, "");
        RouteInterstitial(cb, OrDefault(placementName), OrDefault(itemName));
    } catch (const std::exception& e) {
        LogException(e);
        if (cb && !*answer.answered) cb(AdEvent::ShowFailed, AdType::Inter);
    }
}

void AdsManager::RouteInterstitial(const AdCallback& cb, const std::string& p,
                                   const std::string& i) {
    const AdMediation def = DefaultMediation();
    const auto& table = InterTable(def);
    if (table.rows.empty()) {
        LogError(
            "[AdsManager] ShowInterstitial Show --> NOT AVAIABLE ------------------------------");
        if (cb) cb(AdEvent::ShowNotAvailable, AdType::Inter);
        SetStatus(AdType::Inter, AdEvent::ShowNotAvailable, p, i, def, "");
        return;
    }
    Route(table, AdType::Inter, interToReward, Fmt::Inter, def, cb, p, i);
}

void AdsManager::ShowVideoReward(AdCallback onSuccess, std::optional<std::string> placementName,
                                 std::optional<std::string> itemName) {
    if (!instance()) {
        LogError(kNoInstanceError);
        if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
        return;
    }
    Answer answer(std::move(onSuccess));
    const AdCallback& cb = answer.wrapped;
    try {
        StartDOInit();
        Log::Warning(fmt::format(
            "[AdsManager] ShowVideoReward IRON {0} MAX {1} ADMOB Reward {2} ADMOB InterReward {3} "
            "LastAdEvent {4} IsTime {5}",
            B(Ready(IRON, Fmt::Reward)), B(Ready(MAX, Fmt::Reward)), B(Ready(ADMOB, Fmt::Reward)),
            B(Ready(ADMOB, Fmt::RewardInter)), Name(LastAdEvent), B(IsTimeToShowAds())));
        rewardToInter = GameConfig()->forceRewardToInter;
        const AdMediation def = DefaultMediation();
        SetStatus(AdType::Reward, AdEvent::ShowRequest, placementName.value_or(""),
                  itemName.value_or(""), def, "");
        RouteVideoReward(cb, OrDefault(placementName), OrDefault(itemName));
    } catch (const std::exception& e) {
        LogException(e);
        if (cb && !*answer.answered) cb(AdEvent::Exception, AdType::Reward);
    }
}

void AdsManager::RouteVideoReward(const AdCallback& cb, const std::string& p,
                                  const std::string& i) {
    const AdMediation def = DefaultMediation();
    const auto& table = RewardTable(def);
    if (table.rows.empty()) {
        LogError("[AdsManager] ShowVideoReward --> NOT AVAIABLE ------------------------------");
        SetStatus(AdType::Reward, AdEvent::ShowNotAvailable, p, i, def, "");
        if (cb) cb(AdEvent::ShowNotAvailable, AdType::Reward);
        return;
    }
    Route(table, AdType::Reward, rewardToInter, Fmt::Reward, def, cb, p, i);
}

// ---------------------------------------------------------------- status hub

void AdsManager::SetStatus(AdType adType, AdEvent adEvent, const std::string& placementName,
                           const std::string& itemName, AdMediation mediation,
                           const std::string& adUnitId) {
    try {
        if (!instance()) return;
        auto user = UserData();
        if (!user) return;
        if (adType != AdType::Banner && adType != AdType::Rectangle) {
            const bool rewardKind = adType == AdType::Reward || adType == AdType::InterReward;
            switch (adEvent) {
                case AdEvent::LoadNotAvaiable: {
                    auto cfg = GameConfig();
                    if (cfg->adUseBackup && mediation != ADMOB && Contains(AdsNetwork(), ADMOB)) {
                        if (auto* admob = Network(ADMOB); admob && instance()) {
                            if (cfg->adUseBackupRewardInter)
                                instance()->StartAdmobWith(&IAdNetwork::InitRewardInter);
                            else if (adType == AdType::Inter && !admob->IsInitInter())
                                instance()->StartAdmobWith(&IAdNetwork::InitInter);
                            else if (adType == AdType::Reward && !admob->IsInitReward())
                                instance()->StartAdmobWith(&IAdNetwork::InitReward);
                        }
                    }
                    break;
                }
                case AdEvent::Show:
                case AdEvent::ShowFailed:
                case AdEvent::ShowNoInternet:
                case AdEvent::ShowNotAvailable:
                    if (rewardKind) ShowNotice(adEvent);
                    break;
                case AdEvent::ShowSuccess: {
                    const bool interKind = adType == AdType::Inter || adType == AdType::AppOpen ||
                                           adType == AdType::InterOpen ||
                                           adType == AdType::InterBanner;
                    if (interKind || rewardKind) {
                        gLastTimeShowAd = Now();
                        TotalSuccess++;
                        if (interKind) {
                            TotalInterSuccess++;
                            user->adInterstitial(user->adInterstitial() + 1);
                        } else {
                            TotalRewardSuccess++;
                            user->adRewarded(user->adRewarded() + 1);
                        }
                        auto params =
                            ParamsBase(adType, placementName, itemName, mediation, "none");
                        LogEvent(adType, "ad_success", &params);
                        AdsData::Save();
                    }
                    break;
                }
                case AdEvent::Close:
                    gLastTimeShowAd = Now();
                    if (adType == AdType::Inter || adType == AdType::Reward ||
                        adType == AdType::AppOpen || adType == AdType::InterReward ||
                        adType == AdType::InterBanner)
                        ShowNotice(AdEvent::Close);
                    break;
                default:
                    break;
            }
            LastAdEvent = adEvent;
            LastAdType = adType;
            LastMediation = mediation;
            Log::Info("----------" + Name(mediation) + " " + Name(adType) + " " + Name(adEvent) +
                      " " + adUnitId);
        }
        OnStateChanged.Invoke(adType, adEvent, placementName, itemName);
        auto params = ParamsBase(adType, placementName, itemName, mediation, adUnitId);
        LogEvent(adType, adEvent, &params);
        LogAppsFlyer(adType, adEvent, placementName, itemName);
    } catch (const std::exception& e) {
        LogException(e);
    }
}

void AdsManager::StartAdmobWith(void (IAdNetwork::*starter)()) {
    auto* admob = Network(ADMOB);
    if (!admob) return;
    StartRoutine(admob->DOInit(
        [starter] {
            if (auto* n = Network(ADMOB)) (n->*starter)();
        },
        false));
}

void AdsManager::ShowNotice(AdEvent status) {
    switch (status) {
        case AdEvent::Show:
            AdsToast::ShowLoading("Time to show ADs... please wait!", 3.5f);
            break;
        case AdEvent::Close:
            AdsToast::ShowNotice("Thanks for watching video...!", 1.5f);
            break;
        case AdEvent::ShowNoInternet:
            AdsToast::ShowNotice("Please check your internet connection...!", 1.5f);
            break;
        case AdEvent::ShowNotAvailable:
            AdsToast::ShowNotice("Video not ready, please try again...!", 1.5f);
            break;
        case AdEvent::Exception:
            AdsToast::ShowNotice("Something wrong, please try again...!", 1.5f);
            break;
        default:
            break;
    }
}

void AdsManager::PauseApp(bool pause) {
    if (pause) {
        SetVolumeFade(0, 0.25f);
        Time::timeScale(0);
    } else {
        Time::timeScale(1);
        SetVolumeFade(1, 1);
    }
}

void AdsManager::SetVolumeFade(float endValue, float duration) {
    Log("[AdsManager] SetVolumeFade");
    Tweens::Kill("SetVolumeFade");
    Tweens::To([] { return MasterVolume(); }, [](float v) { MasterVolume(v); }, endValue, duration)
        .SetId("SetVolumeFade")
        .SetUpdate(true);
}

float AdsManager::MasterVolume() {
    return AudioListener::volume();
}

void AdsManager::MasterVolume(float value) {
    AudioListener::volume(value);
}

// ---------------------------------------------------------------- banners

namespace {
IAdNetwork* BannerNetwork() {
    auto* s = AdsSettings::Instance();
    if (!s) return nullptr;
    switch (s->useBanner) {
        case AdMediation::IRON:
        case AdMediation::MAX:
        case AdMediation::ADMOB:
            return AdsManager::Network(s->useBanner);
        default:
            return nullptr;
    }
}
}  // namespace

void AdsManager::InitBanner() {
    if (!instance()) {
        LogError(kNoInstanceError);
        return;
    }
    if (auto* n = BannerNetwork()) n->InitBanner();
}

void AdsManager::ShowBanner() {
    if (!instance() || IsNotShowAds()) return;
    IsShowBannerRequest = true;
    if (auto* n = BannerNetwork()) n->ShowBanner();
}

void AdsManager::HideBanner() {
    IsShowBannerRequest = false;
    if (auto* n = BannerNetwork()) n->HideBanner();
}

void AdsManager::DestroyBanner() {
    if (auto* n = BannerNetwork()) n->DestroyBanner();
}

void AdsManager::ShowBannerRectangle(BannerPos position, Vector2Int offsetPosition) {
    if (!instance() || IsNotShowAds()) return;
    IsShowBannerRectangleRequest = true;
    if (auto* n = Network(ADMOB))
        n->ShowBannerRectangle(position, offsetPosition, true, "default", "default");
}

void AdsManager::HideBannerRectangle() {
    IsShowBannerRectangleRequest = false;
    if (auto* n = Network(ADMOB)) n->HideBannerRectangle();
}

void AdsManager::UpdateBannerArea() {
    auto* s = AdsSettings::Instance();
    if (!instance() || !s || s->useBanner == AdMediation::NONE) return;
    if (IsNotShowAds()) DestroyBanner();
}

// ---------------------------------------------------------------- logging

void AdsManager::Log(const std::string& text) {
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
        GameConfig()->adUseBackup = isOn;
    } else if (eventName == AdUseBackupBannerInterName) {
        GameConfig()->adUseBackupBannerInter = isOn;
    } else if (eventName == AdUseBackupRewardInterName) {
        GameConfig()->adUseBackupRewardInter = isOn;
    } else if (eventName == TestInterstitialName) {
        TestInterstitial();
    } else if (eventName == TestVideoRewardName) {
        TestVideoReward();
    }
}

void AdsManager::TestInterstitial() {
    gLastTimeShowAd = Now() - 180;
    if (auto c = GameConfig()) c->adShowFromLevel(0);
    ShowInterstitial([](AdEvent e, AdType) { LogWarning("Test Interstitial: " + Name(e)); },
                     "default", "default", true);
}

void AdsManager::TestVideoReward() {
    gLastTimeShowAd = Now() - 60;
    ShowVideoReward([](AdEvent e, AdType) { LogWarning("Test VideoReward: " + Name(e)); },
                    "default", "default");
}

void AdsManager::InvokeAction(const std::string& action) {
    if (auto* self = instance()) self->Invoke(action, 0.1f);
}

void AdsManager::ResetClassState() {
    IsInit = false;
    initRunning_ = false;
    gUser = NewFallbackUser();
    gConfig = NewFallbackConfig();
    gLastTimeShowAd = Now() - 600;
    isTimeToShowAds = true;
    isTimeToShowAdOpen = true;
    TotalInterSuccess = TotalRewardSuccess = TotalSuccess = 0;
    LastAdEvent = AdEvent::None;
    LastAdType = AdType::Inter;
    LastMediation = AdMediation::NONE;
    interToReward = rewardToInter = TestForceBackup = false;
    IsShowBannerRequest = true;
    IsShowBannerRectangleRequest = false;
    revenue = 0;
    ad_network.clear();
    ad_unit_name.clear();
    ad_format.clear();
    country.clear();
    lifetime_revenue = 0;
    currency = "USD";
    OnStateChanged.Clear();
    Template() = DefaultTemplate();
}

}  // namespace wy
