#include "ads/networks/IronHelper.h"

#include <exception>
#include <utility>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdNetworkClients.h"
#include "ads/networks/AdRunCounters.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace wy {

namespace {

using sdk::ironsource::IronSourceClient;

// Client subscriptions by group, so each group is attached once and can be left again. They
// are left only on the client they were made on: a run's services may be gone by then.
struct Group {
    const void* client = nullptr;
    std::vector<std::function<void()>> undo;
};
struct Connections {
    Group init, reward, inter, banner;
};
Connections& Conn() {
    static Connections c;
    return c;
}
void Drop(Group& group) {
    if (group.client && group.client == AdNetworkClients::Iron())
        for (auto& undo : group.undo) undo();
    group.undo.clear();
    group.client = nullptr;
}
template <typename... A, typename F>
void Attach(Group& group, sdk::Signal<A...>& signal, F fn) {
    group.client = AdNetworkClients::Iron();
    const auto id = signal.Connect(std::move(fn));
    group.undo.push_back([&signal, id] { signal.Disconnect(id); });
}

std::string Retry(int32_t count, int32_t max) {
    return " re-trying in 15 seconds " + std::to_string(count) + "/" + std::to_string(max);
}

// The adapter's own events take the ad layer's analytics path, which ends at the analytics
// front like every other ad event.
void SendEvent(AdType type, const std::string& name, const AdParams& params) {
    AdsManager::LogEvent(type, name, &params);
}

void InitException(const std::string& message) {
    AdsManager::LogError(IronHelper::TAG + "Init: " + message);
    SendEvent(AdType::Inter, "ad_init_exception",
              {{"errorDescription", message}, {"mediation", Name(IronHelper::mediation)}});
}

void AddError(AdParams& params, const sdk::ironsource::IronError& e) {
    params.emplace_back("errorCode", std::to_string(e.code));
    params.emplace_back("errorDescription", e.description);
    params.emplace_back("error", e.ToString());
}

class IronNetwork final : public IAdNetwork {
  public:
    void Init(bool isDebug) override { IronHelper::Init(isDebug); }
    bool InterIsReady() override { return IronHelper::InterIsReady(); }
    bool RewardIsReady() override { return IronHelper::RewardIsReady(); }
    void ShowInterstitial(AdCallback cb, const std::string& p, const std::string& i) override {
        IronHelper::ShowInterstitial(std::move(cb), p, i);
    }
    void ShowVideoRewarded(AdCallback cb, const std::string& p, const std::string& i) override {
        IronHelper::ShowVideoRewarded(std::move(cb), p, i);
    }
    bool IsInitInter() override { return IronHelper::IsInitInter; }
    bool IsInitReward() override { return IronHelper::IsInitReward; }
    void InitBanner() override { IronHelper::InitBanner(); }
    void LoadBanner() override { IronHelper::LoadBanner(); }
    void ShowBanner() override { IronHelper::ShowBanner(); }
    void HideBanner() override { IronHelper::HideBanner(); }
    void DestroyBanner() override { IronHelper::DestroyBanner(); }
};

}  // namespace

IronHelper* IronHelper::Create(Transform* parent) {
    return GameObject::Create("IronHelper", parent)->AddComponent<IronHelper>();
}

void IronHelper::Awake() {
    AdsBase::Awake();
    AdRunCounters::Attach();
    instance = this;
    mediation = AdMediation::IRON;
    TAG = "IRON ";
    dateTimeFirstLoadReward = Time::realtimeSinceStartup();
    dateTimeFirstLoadInterstitial = Time::realtimeSinceStartup();
    MainThreadDispatcher::Ensure();
    entry_ = std::make_unique<IronNetwork>();
    AdsManager::RegisterNetwork(AdMediation::IRON, entry_.get());
}

void IronHelper::OnDestroy() {
    if (entry_) AdsManager::UnregisterNetwork(AdMediation::IRON, entry_.get());
    if (instance == this) instance = nullptr;
}

void IronHelper::DisconnectAll() {
    Drop(Conn().init);
    Drop(Conn().reward);
    Drop(Conn().inter);
    Drop(Conn().banner);
}

void IronHelper::ResetClassState() {
    DisconnectAll();
    appKey = "UnSupport";
    instance = nullptr;
    BannerIsInit = false;
    tryLoadBanner = false;
    ResetBaseState();
}

// ------------------------------------------------------------------ start-up

void IronHelper::Init(bool isDebug) {
    if (!instance) {
        AdsManager::LogError(TAG + "instance NULL");
        return;
    }
    try {
        auto* settings = AdsSettings::Instance();
        if (!settings) throw std::runtime_error("AdsSettings NULL");
        appKey =
            TrimText(AdsPlatformIsIOS() ? settings->ironIOSAppKey : settings->ironAndroidAppKey);
        interReloadMax = settings->autoReLoadMax;
        rewardReloadMax = settings->autoReLoadMax;
        auto* client = AdNetworkClients::Iron();
        if (!client) throw std::runtime_error("no ironSource client");
        if (isDebug) {
            client->ValidateIntegration();
            client->SetAdaptersDebug(true);
        }
        client->ShouldTrackNetworkState(true);

        Drop(Conn().init);
        Ref<IronHelper> self(instance);
        Attach(Conn().init, client->InitCompleted, [self] {
            AdNetworkClients::OnGameThread([self] {
                if (!self) return;
                self->InterInit();
                self->RewardInit();
                auto* s = AdsSettings::Instance();
                if (s && s->useBanner == AdMediation::IRON) InitBanner();
                auto* c = AdNetworkClients::Iron();
                AdsManager::Log(TAG + "Init: " + appKey + " - deviceUniqueIdentifier: " +
                                (c ? c->AdvertiserId() : std::string()));
            });
        });
        Attach(Conn().init, client->InitFailed, [](const IronError& e) {
            AdNetworkClients::OnGameThread([e] { InitException(e.description); });
        });
        Attach(Conn().init, client->ImpressionDataReady,
               [](const sdk::ironsource::ImpressionData& data) {
                   AdNetworkClients::OnGameThread([data] {
                       AdsManager::LogImpressionData(
                           AdMediation::IRON,
                           AdsManager::IronImpression{data.adNetwork, data.adUnit,
                                                      data.instanceName, data.country, data.revenue,
                                                      data.lifetimeRevenue});
                   });
               });
        std::vector<sdk::ironsource::AdUnit> units{sdk::ironsource::AdUnit::RewardedVideo,
                                                   sdk::ironsource::AdUnit::Interstitial};
        if (settings->useBanner == AdMediation::IRON)
            units.push_back(sdk::ironsource::AdUnit::Banner);
        client->Init(appKey, units);
    } catch (const std::exception& e) {
        InitException(e.what());
    }
}

bool IronHelper::InterIsReady() {
    auto* client = AdNetworkClients::Iron();
    return client && client->IsInterstitialReady();
}

bool IronHelper::RewardIsReady() {
    auto* client = AdNetworkClients::Iron();
    return client && client->IsRewardedVideoAvailable();
}

void IronHelper::OnAdEvent(AdType type, const std::string& eventName, const AdInfo& adInfo) {
    try {
        const bool reward = type == AdType::Reward;
        auto params = AdsManager::ParamsBase(
            type, reward ? rewardPlacementName : interPlacemenetName,
            reward ? rewardItemName : interItemName, AdMediation::IRON, "none");
        params.emplace_back("ad_network", adInfo.adNetwork);
        SendEvent(type, "ad_" + Name(type) + "_" + eventName, params);
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

// ------------------------------------------------------------------ rewarded video

void IronHelper::RewardInit() {
    auto* client = AdNetworkClients::Iron();
    if (!IsInitReward && client) {
        Ref<IronHelper> self(this);
        auto& g = Conn().reward;
        Attach(g, client->RewardedVideoAvailable, [self](const AdInfo&) {
            AdNetworkClients::OnGameThread([self] {
                if (self) self->RewardOnReady();
            });
        });
        Attach(g, client->RewardedVideoLoadFailed, [self](const IronError& e) {
            AdNetworkClients::OnGameThread([self, e] {
                if (self) self->RewardOnLoadFailed(e);
            });
        });
        Attach(g, client->RewardedVideoRewarded,
               [self](const sdk::ironsource::Placement&, const AdInfo&) {
                   AdNetworkClients::OnGameThread([self] {
                       if (self) self->RewardOnShowSuscess();
                   });
               });
        Attach(g, client->RewardedVideoShowFailed, [self](const IronError& e, const AdInfo&) {
            AdNetworkClients::OnGameThread([self, e] {
                if (self) self->RewardOnShowFailed(e);
            });
        });
        Attach(g, client->RewardedVideoClosed, [self](const AdInfo&) {
            AdNetworkClients::OnGameThread([self] {
                if (self) self->RewardOnClose();
            });
        });
        Attach(g, client->RewardedVideoOpened, [self](const AdInfo& info) {
            AdNetworkClients::OnGameThread([self, info] {
                if (self) self->OnAdEvent(AdType::Reward, "open", info);
            });
        });
        Attach(g, client->RewardedVideoReady, [self](const AdInfo& info) {
            AdNetworkClients::OnGameThread([self, info] {
                if (self) self->OnAdEvent(AdType::Reward, "ready", info);
            });
        });
        client->LoadRewardedVideo();
        IsInitReward = true;
        AdsManager::Log(TAG + "InitVideoRewarded " + appKey);
    }
    RewardLoad();
}

void IronHelper::RewardLoad() {
    StatusReward(AdEvent::LoadRequest);
    if (isFirstTimeLoadReward) dateTimeFirstLoadReward = Time::realtimeSinceStartup();
    if (RewardIsReady()) {
        RewardOnReady();
    } else if (auto* client = AdNetworkClients::Iron()) {
        client->LoadRewardedVideo();
    }
}

void IronHelper::RewardOnReady(const std::any&) {
    if (isFirstTimeLoadReward) {
        isFirstTimeLoadReward = false;
        AdsManager::LogEventLoadTime(AdType::Reward,
                                     Time::realtimeSinceStartup() - dateTimeFirstLoadReward);
    }
    StatusReward(AdEvent::LoadAvaiable);
    rewardReloadCount = 0;
    AdsManager::Log(TAG + " RewardOnReady " + Format::Bool(RewardIsReady()));
}

void IronHelper::ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                   const std::string& itemName) {
    StartShow(instance, &IronHelper::RewardShowSequence, AdType::Reward, std::move(callback),
              placementName, itemName);
}

Routine IronHelper::RewardShowSequence(AdCallback callback, std::string placement,
                                       std::string item) {
    if (!IsInitReward) RewardInit();
    rewardPlacementName = placement;
    rewardItemName = item;
    if (RewardIsReady()) {
        AdsManager::Log(TAG + "ShowRewarded -> Ready");
        co_await RewardShow(callback);
        if (auto* client = AdNetworkClients::Iron())
            client->ShowRewardedVideo(rewardPlacementName);
        else
            RewardOnShowFailed();  // nothing will close it: do not leave the game paused
    } else {
        StatusReward(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                               : AdEvent::ShowNoInternet);
        if (callback) callback(StatusReward(), AdType::Reward);
        rewardReloadCount = 0;
        RewardLoad();
    }
    co_await NextFrame();
}

void IronHelper::RewardOnLoadFailed(const std::any& error) {
    auto params = AdsManager::ParamsBase(AdType::Reward, rewardPlacementName, rewardItemName,
                                         AdMediation::IRON, "none");
    if (auto* e = std::any_cast<IronError>(&error)) {
        AddError(params, *e);
        AdsManager::LogError(TAG + "RewardOnLoadFailed Error: " + e->description +
                             Retry(rewardReloadCount, rewardReloadMax));
    }
    AdsManager::LogEventError(AdType::Reward, AdEvent::LoadNotAvaiable, &params);
    AdsBase::RewardOnLoadFailed(error);
}

void IronHelper::RewardOnShowFailed(const std::any& error) {
    StatusReward(AdEvent::ShowFailed);
    if (auto* e = std::any_cast<IronError>(&error)) {
        auto params = AdsManager::ParamsBase(AdType::Reward, rewardPlacementName, rewardItemName,
                                             AdMediation::IRON, "none");
        AddError(params, *e);
        AdsManager::LogError(TAG + "RewardOnShowFailed Error: " + e->description +
                             Retry(rewardReloadCount, rewardReloadMax));
        if (e->code == kNoInternetCode) StatusReward(AdEvent::ShowNoInternet);
        AdsManager::LogEventError(AdType::Reward, AdEvent::ShowFailed, &params);
    }
    if (onRewardShowSuccess) onRewardShowSuccess(StatusReward(), AdType::Reward);
    AdsBase::RewardOnShowFailed(error);
}

// ------------------------------------------------------------------ interstitial

void IronHelper::InterInit() {
    auto* client = AdNetworkClients::Iron();
    if (!IsInitInter && client) {
        Ref<IronHelper> self(this);
        auto& g = Conn().inter;
        Attach(g, client->InterstitialReady, [self](const AdInfo&) {
            AdNetworkClients::OnGameThread([self] {
                if (self) self->InterOnReady();
            });
        });
        Attach(g, client->InterstitialLoadFailed, [self](const IronError& e) {
            AdNetworkClients::OnGameThread([self, e] {
                if (self) self->InterOnLoadFailed(e);
            });
        });
        Attach(g, client->InterstitialShowSucceeded, [self](const AdInfo&) {
            AdNetworkClients::OnGameThread([self] {
                if (self) self->InterOnShowSuscess();
            });
        });
        Attach(g, client->InterstitialShowFailed, [self](const IronError& e, const AdInfo&) {
            AdNetworkClients::OnGameThread([self, e] {
                if (self) self->InterOnShowFailed(e);
            });
        });
        Attach(g, client->InterstitialClosed, [self](const AdInfo&) {
            AdNetworkClients::OnGameThread([self] {
                if (self) self->InterOnClose();
            });
        });
        Attach(g, client->InterstitialOpened, [self](const AdInfo& info) {
            AdNetworkClients::OnGameThread([self, info] {
                if (self) self->OnAdEvent(AdType::Inter, "open", info);
            });
        });
        Attach(g, client->InterstitialReady, [self](const AdInfo& info) {
            AdNetworkClients::OnGameThread([self, info] {
                if (self) self->OnAdEvent(AdType::Inter, "ready", info);
            });
        });
        IsInitInter = true;
        AdsManager::Log(TAG + "InitInterstitial " + appKey);
    }
    InterLoad();
}

void IronHelper::InterLoad() {
    StatusInter(AdEvent::LoadRequest);
    if (firstTimeLoadInterstitial) dateTimeFirstLoadInterstitial = Time::realtimeSinceStartup();
    if (InterIsReady()) {
        InterOnReady();
    } else if (auto* client = AdNetworkClients::Iron()) {
        client->LoadInterstitial();
    }
}

void IronHelper::InterOnReady(const std::any&) {
    if (firstTimeLoadInterstitial) {
        firstTimeLoadInterstitial = false;
        const double secs = Time::realtimeSinceStartup() - dateTimeFirstLoadInterstitial;
        SendEvent(AdType::Inter, "ad_Inter_" + Name(mediation) + "loadtime",
                  {{"seconds", Format::Number(secs, "#0.0")}});
    }
    StatusInter(AdEvent::LoadAvaiable);
    interReloadCount = 0;
}

void IronHelper::ShowInterstitial(AdCallback callback, const std::string& placementName,
                                  const std::string& itemName) {
    StartShow(instance, &IronHelper::InterShowSequence, AdType::Inter, std::move(callback),
              placementName, itemName);
}

Routine IronHelper::InterShowSequence(AdCallback callback, std::string placement,
                                      std::string item) {
    interPlacemenetName = placement;
    interItemName = item;
    if (!IsInitInter) InterInit();
    if (InterIsReady()) {
        AdsManager::Log(TAG + "ShowInterstitial -> Ready");
        co_await InterShow(callback);
        if (auto* client = AdNetworkClients::Iron())
            client->ShowInterstitial(interPlacemenetName);
        else
            InterOnShowFailed();  // nothing will close it: do not leave the game paused
    } else {
        StatusInter(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                              : AdEvent::ShowNoInternet);
        if (callback) callback(StatusInter(), AdType::Inter);
        InterLoad();
    }
    co_await NextFrame();
}

void IronHelper::InterOnLoadFailed(const std::any& error) {
    if (auto* e = std::any_cast<IronError>(&error)) {
        try {
            auto params = AdsManager::ParamsBase(AdType::Inter, interPlacemenetName, interItemName,
                                                 AdMediation::IRON, "none");
            AddError(params, *e);
            AdsManager::LogError(TAG + "InterOnLoadFailed Error: " + std::to_string(e->code) + " " +
                                 e->description + Retry(interReloadCount, interReloadMax));
            AdsManager::LogEventError(AdType::Inter, AdEvent::LoadNotAvaiable, &params);
        } catch (const std::exception& ex) {
            AdsManager::LogException(ex);
        }
    }
    AdsBase::InterOnLoadFailed(error);
}

void IronHelper::InterOnShowFailed(const std::any& error) {
    StatusInter(AdEvent::ShowFailed);
    if (auto* e = std::any_cast<IronError>(&error)) {
        auto params = AdsManager::ParamsBase(AdType::Inter, interPlacemenetName, interItemName,
                                             AdMediation::IRON, "none");
        AddError(params, *e);
        AdsManager::LogError(TAG + "InterOnShowFailed Error: " + e->description +
                             Retry(interReloadCount, interReloadMax));
        if (e->code == kNoInternetCode) StatusInter(AdEvent::ShowNoInternet);
        AdsManager::LogEventError(AdType::Inter, AdEvent::ShowFailed, &params);
    }
    AdsBase::InterOnShowFailed(error);
}

// ------------------------------------------------------------------ banner

void IronHelper::InitBanner() {
    if (!BannerIsInit) {
        const bool notShow = AdsManager::IsNotShowAds();
        AdsManager::Log(TAG + "InitBanner " + appKey + " IsNotShowAds: " + Format::Bool(notShow));
        auto* client = AdNetworkClients::Iron();
        if (!instance || notShow || !client) return;
        auto& g = Conn().banner;
        Attach(g, client->BannerLoaded,
               [](const AdInfo&) { AdNetworkClients::OnGameThread([] { OnBannerAdLoaded(); }); });
        Attach(g, client->BannerLoadFailed, [](const IronError&) {
            AdNetworkClients::OnGameThread([] { OnBannerAdLoadFailed(); });
        });
        Attach(g, client->BannerScreenPresented, [](const AdInfo&) {
            AdNetworkClients::OnGameThread([] { OnBannerAdShowSuccess(); });
        });
        BannerIsInit = true;
    }
    LoadBanner();
}

void IronHelper::LoadBanner() {
    try {
        StatusBanner(AdEvent::LoadRequest);
        auto* s = AdsSettings::Instance();
        auto* client = AdNetworkClients::Iron();
        const auto size = s && s->fixBannerSmallSize ? sdk::ironsource::BannerSize::Banner
                                                     : sdk::ironsource::BannerSize::Smart;
        const BannerPos position = s ? s->bannerPosition : BannerPos::BottomCenter;
        if (client && position == BannerPos::BottomCenter)
            client->LoadBanner(size, sdk::ironsource::BannerPosition::Bottom);
        else if (client && position == BannerPos::TopCenter)
            client->LoadBanner(size, sdk::ironsource::BannerPosition::Top);
        AdsManager::Log("LoadBanner: " + Name(position));
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

void IronHelper::OnBannerAdLoaded() {
    StatusBanner(AdEvent::LoadAvaiable);
}

void IronHelper::OnBannerAdShowSuccess() {
    StatusBanner(AdEvent::ShowSuccess);
}

void IronHelper::OnBannerAdLoadFailed() {
    StatusBanner(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
    if (!tryLoadBanner) {
        tryLoadBanner = true;
        LoadBanner();
    }
}

void IronHelper::ShowBanner() {
    if (auto* client = AdNetworkClients::Iron()) client->DisplayBanner();
}

void IronHelper::HideBanner() {
    if (auto* client = AdNetworkClients::Iron()) client->HideBanner();
}

void IronHelper::DestroyBanner() {
    try {
        if (!BannerIsInit) return;
        Drop(Conn().banner);
        // A later InitBanner attaches the handlers again.
        BannerIsInit = false;
        if (auto* client = AdNetworkClients::Iron()) client->DestroyBanner();
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

}  // namespace wy
