/*
 * Runs ironSource's rewarded videos, interstitials and banner for the ad manager. Init attaches
 * the start-up handlers and starts the client, whose completion event then sets up each format; a
 * format attaches its handlers once and asks for a load. Client events move to the game thread
 * before they change a status, and failures are reported here and then passed to the shared
 * AdsBase handlers. The handler groups live outside the adapter object, so the static reset can
 * drop them without an instance.
 */
#include "ads/networks/IronHelper.h"

#include <exception>
#include <utility>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdNetworkClients.h"
#include "ads/networks/AdRunCounters.h"
#include "ads/networks/AdapterEntry.h"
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
// Built on first use, so code that runs during static initialisation also finds it ready.
Connections& Conn() {
    static Connections c;
    return c;
}
// The undo entries refer to signals of the client they were made on. If the current client is
// another one or none, they are discarded without being run, since those signals may no longer
// exist. The group ends empty either way, so a second Drop does nothing.
void Drop(Group& group) {
    if (group.client && group.client == AdNetworkClients::Iron())
        for (auto& undo : group.undo) undo();
    group.undo.clear();
    group.client = nullptr;
}
// Takes signals of the current client only: the group records that client, and Drop relies on it.
// The undo entry keeps a reference to the signal, not a copy.
template <typename... A, typename F>
void Attach(Group& group, sdk::Signal<A...>& signal, F fn) {
    group.client = AdNetworkClients::Iron();
    const auto id = signal.Connect(std::move(fn));
    group.undo.push_back([&signal, id] { signal.Disconnect(id); });
}
// Attaches a handler that runs on the game thread with the adapter, while it lives.
template <typename... A, typename F>
void AttachOnGame(Group& group, sdk::Signal<A...>& signal, Ref<IronHelper> self, F fn) {
    // The arguments are copied into the queued task, because the references need not last beyond
    // the client's call. The adapter is looked up when the task runs; if it is gone by then, the
    // event is dropped.
    Attach(group, signal, [self, fn](const A&... args) {
        AdNetworkClients::OnGameThread([self, fn, args...] {
            if (auto* h = self.get()) fn(*h, args...);
        });
    });
}

// Builds the end of a log line and starts no timer. A count of 1 with a maximum of 3 ends in
// "1/3".
std::string Retry(int32_t count, int32_t max) {
    return " re-trying in 15 seconds " + std::to_string(count) + "/" + std::to_string(max);
}

// The adapter's own events take the ad layer's analytics path, which ends at the analytics
// front like every other ad event.
void SendEvent(AdType type, const std::string& name, const AdParams& params) {
    AdsManager::LogEvent(type, name, &params);
}

// Shared by errors thrown in Init and failures the client reports. A start-up failure belongs to
// no single format; it is sent under the interstitial type.
void InitException(const std::string& message) {
    AdsManager::LogError(IronHelper::TAG + "Init: " + message);
    SendEvent(AdType::Inter, "ad_init_exception",
              {{"errorDescription", message}, {"mediation", Name(IronHelper::mediation)}});
}

// The ad manager's entry for ironSource: the common contract and the pause state.
class IronNetwork final : public AdapterEntry<IronHelper> {
  public:
    void OnApplicationPause(bool paused) override { IronHelper::ApplicationPause(paused); }
};

}  // namespace

IronHelper* IronHelper::Create(Transform* parent) {
    return GameObject::Create("IronHelper", parent)->AddComponent<IronHelper>();
}

void IronHelper::Awake() {
    AdsBase::Awake();
    AdRunCounters::Attach();
    // The newest adapter becomes the instance that Init and the static show calls work on.
    instance.Replace(this);
    mediation = AdMediation::IRON;
    TAG = "IRON ";
    // Starting values for the load times; RewardLoad and InterLoad move them on until the first ad
    // is ready.
    dateTimeFirstLoadReward = Time::realtimeSinceStartup();
    dateTimeFirstLoadInterstitial = Time::realtimeSinceStartup();
    MainThreadDispatcher::Ensure();
    entry_ = std::make_unique<IronNetwork>();
    // The manager gets a plain pointer while entry_ owns the object, so OnDestroy must unregister
    // it before the member is released.
    AdsManager::RegisterNetwork(AdMediation::IRON, entry_.get());
}

void IronHelper::OnDestroy() {
    if (entry_) AdsManager::UnregisterNetwork(AdMediation::IRON, entry_.get());
}

void IronHelper::DisconnectAll() {
    Drop(Conn().init);
    Drop(Conn().reward);
    Drop(Conn().inter);
    Drop(Conn().banner);
}

// Handlers go first, so none stays attached to act on the fields once they are reset. appKey holds
// a placeholder until Init reads the real key.
const ClassState IronHelper::classState([] {
    DisconnectAll();
    appKey = "UnSupport";
    BannerIsInit = false;
    tryLoadBanner = false;
    ResetBaseState();
});

// ------------------------------------------------------------------ start-up

void IronHelper::Init(bool isDebug) {
    if (!instance) {
        AdsManager::LogError(TAG + "instance NULL");
        return;
    }
    // Missing settings and a missing client are thrown to the catch below, so they are reported in
    // the same way as a failure from the client.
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

        // Left before attaching again, or a second Init would have each start-up event handled
        // twice.
        Drop(Conn().init);
        Ref<IronHelper> self(instance.get());
        // Attached before client->Init, so a completion that comes at once is not missed. The
        // adapter is tested again on the game thread, as it may be destroyed between the event and
        // the task.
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
        // The banner unit is requested under the same setting that leads to InitBanner on
        // completion; the two conditions have to stay in step.
        std::vector<sdk::ironsource::AdUnit> units{sdk::ironsource::AdUnit::RewardedVideo,
                                                   sdk::ironsource::AdUnit::Interstitial};
        if (settings->useBanner == AdMediation::IRON)
            units.push_back(sdk::ironsource::AdUnit::Banner);
        client->Init(appKey, units);
    } catch (const std::exception& e) {
        InitException(e.what());
    }
}

// A missing client counts as not ready, so callers need no separate test. RewardIsReady works the
// same way.
bool IronHelper::InterIsReady() {
    auto* client = AdNetworkClients::Iron();
    return client && client->IsInterstitialReady();
}

bool IronHelper::RewardIsReady() {
    auto* client = AdNetworkClients::Iron();
    return client && client->IsRewardedVideoAvailable();
}

// Adds the serving network to the common parameters, with the placement and item last stored for
// that format. The event name is built from the type and the given suffix, such as "open". An
// exception is logged here, so failed analytics don't disturb the handling of the ad.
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
    // The flag is set after the handlers are attached. Without a client it stays false and a later
    // call tries again; with it set, a call goes straight to RewardLoad and adds no second set of
    // handlers.
    if (!IsInitReward && client) {
        Ref<IronHelper> self(this);
        auto& g = Conn().reward;
        AttachOnGame(g, client->RewardedVideoAvailable, self,
                     [](IronHelper& h, const AdInfo&) { h.RewardOnReady(); });
        AttachOnGame(g, client->RewardedVideoLoadFailed, self,
                     [](IronHelper& h, const IronError& e) { h.RewardOnLoadFailed(e); });
        // The show counts as a success when the reward is earned; opening the video merely sends
        // an analytics event.
        AttachOnGame(g, client->RewardedVideoRewarded, self,
                     [](IronHelper& h, const sdk::ironsource::Placement&, const AdInfo&) {
                         h.RewardOnShowSuscess();
                     });
        AttachOnGame(
            g, client->RewardedVideoShowFailed, self,
            [](IronHelper& h, const IronError& e, const AdInfo&) { h.RewardOnShowFailed(e); });
        AttachOnGame(g, client->RewardedVideoClosed, self,
                     [](IronHelper& h, const AdInfo&) { h.RewardOnClose(); });
        AttachOnGame(g, client->RewardedVideoOpened, self, [](IronHelper& h, const AdInfo& info) {
            h.OnAdEvent(AdType::Reward, "open", info);
        });
        // Separate from the Available handler above: that one moves the status, this one reports.
        // RewardLoad can call RewardOnReady directly, and then no "ready" event is sent.
        AttachOnGame(g, client->RewardedVideoReady, self, [](IronHelper& h, const AdInfo& info) {
            h.OnAdEvent(AdType::Reward, "ready", info);
        });
        client->LoadRewardedVideo();
        IsInitReward = true;
        AdsManager::Log(TAG + "InitVideoRewarded " + appKey);
    }
    RewardLoad();
}

void IronHelper::RewardLoad() {
    // Set before the readiness test. The other way round, LoadRequest would overwrite the
    // LoadAvaiable that RewardOnReady sets for an ad already there.
    StatusReward(AdEvent::LoadRequest);
    // Restarts with each request until the first ad is ready, so the time covers the last request
    // alone. Requests at 10 and 25 seconds with an ad at 27 report 2 seconds.
    if (isFirstTimeLoadReward) dateTimeFirstLoadReward = Time::realtimeSinceStartup();
    if (RewardIsReady()) {
        RewardOnReady();
    } else if (auto* client = AdNetworkClients::Iron()) {
        client->LoadRewardedVideo();
    }
}

void IronHelper::RewardOnReady(const std::any&) {
    // The load time is reported once; the flag is cleared first and later ads skip this block.
    if (isFirstTimeLoadReward) {
        isFirstTimeLoadReward = false;
        AdsManager::LogEventLoadTime(AdType::Reward,
                                     Time::realtimeSinceStartup() - dateTimeFirstLoadReward);
    }
    StatusReward(AdEvent::LoadAvaiable);
    // An ad that arrived ends the row of failed loads, so the count starts again.
    rewardReloadCount = 0;
    AdsManager::Log(TAG + " RewardOnReady " + Format::Bool(RewardIsReady()));
}

void IronHelper::ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                   const std::string& itemName) {
    StartShow(instance.get(), &IronHelper::RewardShowSequence, AdType::Reward, std::move(callback),
              placementName, itemName);
}

// Not a coroutine itself: it picks the reward slot and the log text and returns the routine of the
// shared ShowRequest.
Routine IronHelper::RewardShowSequence(AdCallback callback, std::string placement,
                                       std::string item) {
    return ShowRequest(reward, {.readyLine = "ShowRewarded -> Ready"}, std::move(callback),
                       std::move(placement), std::move(item));
}

bool IronHelper::SlotReady(AdSlot& slot) {
    // Slots are told apart by address, so anything that isn't the reward slot is treated as the
    // interstitial.
    return &slot == &reward ? RewardIsReady() : InterIsReady();
}

void IronHelper::Present(AdSlot& slot) {
    auto* client = AdNetworkClients::Iron();
    if (!client) {
        // Nothing will close it: do not leave the game paused.
        if (&slot == &reward)
            RewardOnShowFailed();
        else
            InterOnShowFailed();
        return;
    }
    if (&slot == &reward)
        client->ShowRewardedVideo(slot.placement);
    else
        client->ShowInterstitial(slot.placement);
}

// A null error is allowed and gives the common parameters without the three error fields.
AdParams IronHelper::ErrorParams(const AdSlot& slot, const IronError* error) {
    auto params = AdsManager::ParamsBase(slot.type, slot.placement, slot.item, AdMediation::IRON,
                                         std::string("none"));
    if (error) {
        params.emplace_back("errorCode", std::to_string(error->code));
        params.emplace_back("errorDescription", error->description);
        params.emplace_back("error", error->ToString());
    }
    return params;
}

void IronHelper::ReportShowFailed(AdSlot& slot, const std::any& error) {
    // Comes before the cast, so the status changes even when no network error is attached, as when
    // Present finds no client.
    Status(slot, AdEvent::ShowFailed);
    // The pointer form of any_cast gives null for an empty or foreign value and doesn't throw.
    auto* e = std::any_cast<IronError>(&error);
    if (!e) return;
    const auto params = ErrorParams(slot, e);
    AdsManager::LogError(TAG + (&slot == &reward ? "RewardOnShowFailed" : "InterOnShowFailed") +
                         " Error: " + e->description + Retry(slot.reloadCount, slot.reloadMax));
    // Replaces the ShowFailed set above, so the order of the two matters: RewardOnShowFailed reads
    // this status for its callback. The analytics event below stays ShowFailed in both cases.
    if (e->code == kNoInternetCode) Status(slot, AdEvent::ShowNoInternet);
    AdsManager::LogEventError(slot.type, AdEvent::ShowFailed, &params);
}

// Reports first and calls the base last, so the count in the log line is the one from before the
// base handles the failure. Without an IronError the event is still sent, with the common
// parameters alone.
void IronHelper::RewardOnLoadFailed(const std::any& error) {
    auto* e = std::any_cast<IronError>(&error);
    const auto params = ErrorParams(reward, e);
    if (e)
        AdsManager::LogError(TAG + "RewardOnLoadFailed Error: " + e->description +
                             Retry(rewardReloadCount, rewardReloadMax));
    AdsManager::LogEventError(AdType::Reward, AdEvent::LoadNotAvaiable, &params);
    AdsBase::RewardOnLoadFailed(error);
}

void IronHelper::RewardOnShowFailed(const std::any& error) {
    // Sets the status that the callback below passes on: ShowNoInternet for kNoInternetCode,
    // otherwise ShowFailed.
    ReportShowFailed(reward, error);
    // The caller hears the network's own verdict first, then the base's ShowFailed.
    if (onRewardShowSuccess) onRewardShowSuccess(StatusReward(), AdType::Reward);
    AdsBase::RewardOnShowFailed(error);
}

// ------------------------------------------------------------------ interstitial

void IronHelper::InterInit() {
    auto* client = AdNetworkClients::Iron();
    // Guarded like RewardInit: handlers are attached once, and a call that finds no client leaves
    // the flag false for a later try.
    if (!IsInitInter && client) {
        Ref<IronHelper> self(this);
        auto& g = Conn().inter;
        AttachOnGame(g, client->InterstitialReady, self,
                     [](IronHelper& h, const AdInfo&) { h.InterOnReady(); });
        AttachOnGame(g, client->InterstitialLoadFailed, self,
                     [](IronHelper& h, const IronError& e) { h.InterOnLoadFailed(e); });
        AttachOnGame(g, client->InterstitialShowSucceeded, self,
                     [](IronHelper& h, const AdInfo&) { h.InterOnShowSuscess(); });
        AttachOnGame(
            g, client->InterstitialShowFailed, self,
            [](IronHelper& h, const IronError& e, const AdInfo&) { h.InterOnShowFailed(e); });
        AttachOnGame(g, client->InterstitialClosed, self,
                     [](IronHelper& h, const AdInfo&) { h.InterOnClose(); });
        AttachOnGame(g, client->InterstitialOpened, self, [](IronHelper& h, const AdInfo& info) {
            h.OnAdEvent(AdType::Inter, "open", info);
        });
        // Second handler on the same signal: the first one moves the status, this one sends the
        // event. An ad that InterLoad finds ready by itself sends none.
        AttachOnGame(g, client->InterstitialReady, self, [](IronHelper& h, const AdInfo& info) {
            h.OnAdEvent(AdType::Inter, "ready", info);
        });
        IsInitInter = true;
        AdsManager::Log(TAG + "InitInterstitial " + appKey);
    }
    InterLoad();
}

void IronHelper::InterLoad() {
    // Must come before the readiness test, for the same reason as in RewardLoad: InterOnReady has
    // to have the last word on the status.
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
        // Measured from the latest request before the first ad and sent once, with one decimal:
        // 2.34 seconds go out as 2.3.
        const double secs = Time::realtimeSinceStartup() - dateTimeFirstLoadInterstitial;
        SendEvent(AdType::Inter, "ad_Inter_" + Name(mediation) + "loadtime",
                  {{"seconds", Format::Number(secs, "#0.0")}});
    }
    StatusInter(AdEvent::LoadAvaiable);
    interReloadCount = 0;
}

void IronHelper::ShowInterstitial(AdCallback callback, const std::string& placementName,
                                  const std::string& itemName) {
    StartShow(instance.get(), &IronHelper::InterShowSequence, AdType::Inter, std::move(callback),
              placementName, itemName);
}

// Passes the interstitial slot to the same ShowRequest as the reward, with its own options.
Routine IronHelper::InterShowSequence(AdCallback callback, std::string placement,
                                      std::string item) {
    return ShowRequest(inter,
                       {.namesBeforeInit = true,
                        .resetReloadsWhenNotReady = false,
                        .readyLine = "ShowInterstitial -> Ready"},
                       std::move(callback), std::move(placement), std::move(item));
}

void IronHelper::InterOnLoadFailed(const std::any& error) {
    if (auto* e = std::any_cast<IronError>(&error)) {
        // An exception while reporting is logged here, so the base's handler below still gets the
        // failure.
        try {
            const auto params = ErrorParams(inter, e);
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
    // The base comes second, so the network's error is already logged and the status set when it
    // runs.
    ReportShowFailed(inter, error);
    AdsBase::InterOnShowFailed(error);
}

// ------------------------------------------------------------------ banner

void IronHelper::InitBanner() {
    // The flag is set after the handlers are attached. A call that leaves early, because there is
    // no instance, no client or ads are not to be shown, changes nothing, and a later call goes
    // through the tests again. Once set, a call just loads.
    if (!BannerIsInit) {
        const bool notShow = AdsManager::IsNotShowAds();
        AdsManager::Log(TAG + "InitBanner " + appKey + " IsNotShowAds: " + Format::Bool(notShow));
        auto* client = AdNetworkClients::Iron();
        if (!instance || notShow || !client) return;
        auto& g = Conn().banner;
        // The banner handlers are static and need no adapter, so plain Attach is used and each
        // handler makes the hop to the game thread itself.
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
        // Without settings the size is Smart and the position BottomCenter.
        const auto size = s && s->fixBannerSmallSize ? sdk::ironsource::BannerSize::Banner
                                                     : sdk::ironsource::BannerSize::Smart;
        const BannerPos position = s ? s->bannerPosition : BannerPos::BottomCenter;
        // BottomCenter and TopCenter map to the client's Bottom and Top; no other position leads
        // to a request.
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
    // The client shows a banner as it arrives; one the game no longer wants goes away again.
    if (AdsManager::IsShowBannerRequest)
        ShowBanner();
    else
        HideBanner();
}

void IronHelper::OnBannerAdShowSuccess() {
    StatusBanner(AdEvent::ShowSuccess);
}

void IronHelper::OnBannerAdLoadFailed() {
    // The connection is checked at this moment to choose between "no ad" and "no internet"; the
    // client's error is not used.
    StatusBanner(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
    if (!tryLoadBanner) {
        // Set before the load, so a failure that comes back during the call can't start another
        // retry. DestroyBanner leaves the flag set, and the class reset clears it, so a new banner
        // after a destroy gets no second retry.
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

// Static, so the manager's entry can pass on the pause state without an adapter; with no client it
// does nothing.
void IronHelper::ApplicationPause(bool paused) {
    if (auto* client = AdNetworkClients::Iron()) client->OnApplicationPause(paused);
}

void IronHelper::DestroyBanner() {
    try {
        if (!BannerIsInit) return;
        // The handlers leave before the banner is destroyed, so events the client raises while
        // doing so no longer reach this class.
        Drop(Conn().banner);
        // A later InitBanner attaches the handlers again.
        BannerIsInit = false;
        if (auto* client = AdNetworkClients::Iron()) client->DestroyBanner();
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

}  // namespace wy
