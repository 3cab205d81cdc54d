#include "ads/networks/AdmobHelper.h"

#include <exception>
#include <utility>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdNetworkClients.h"
#include "ads/networks/AdRunCounters.h"
#include "ads/networks/AdmobAppOpen.h"
#include "ads/networks/AdmobBannerInterstitial.h"
#include "ads/networks/AdmobBannerRectangle.h"
#include "debug/DebugMode.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

namespace {

using AdFormat = sdk::admob::Format;

bool UseTestUnits() {
    auto* s = AdsSettings::Instance();
    return s && s->useAdmobTestAdUnitId;
}

const AdUnitId* Units() {
    auto* s = AdsSettings::Instance();
    return s ? &s->AdmobUnits() : nullptr;
}

std::string ErrorMessage(const std::any& error) {
    if (auto* e = std::any_cast<sdk::AdError>(&error)) return e->message;
    return {};
}

// Picks the unit a format loads from (the test unit when the settings ask for it), marks the
// format started and logs the unit.
void PickUnit(std::string& unit, bool& isInit, AdFormat format, std::string AdUnitId::*field,
              const char* initName) {
    const bool test = UseTestUnits();
    unit = test ? AdNetworkClients::AdmobTestUnit(format)
                : (Units() ? Units()->*field : std::string());
    isInit = true;
    AdsManager::Log(AdmobHelper::TAG + initName + ": " + unit +
                    " Settings.useAdmobTestAdUnitId: " + wy::Format::Bool(test));
}

std::string Retry(int32_t count, int32_t max) {
    return " re-trying in 15 seconds " + std::to_string(count) + "/" + std::to_string(max);
}

// The adapter as the ad manager reaches it.
class AdmobNetwork final : public IAdNetwork {
  public:
    Routine DOInit(std::function<void()> onInitDone, bool loadOnInitDone) override {
        return AdmobHelper::DOInit(std::move(onInitDone), loadOnInitDone);
    }
    bool InterIsReady() override { return AdmobHelper::InterIsReady(); }
    bool RewardIsReady() override { return AdmobHelper::RewardIsReady(); }
    void ShowInterstitial(AdCallback cb, const std::string& p, const std::string& i) override {
        AdmobHelper::ShowInterstitial(std::move(cb), p, i);
    }
    void ShowVideoRewarded(AdCallback cb, const std::string& p, const std::string& i) override {
        AdmobHelper::ShowVideoRewarded(std::move(cb), p, i);
    }
    bool RewardInterIsReady() override { return AdmobHelper::RewardInterIsReady(); }
    bool BannerInterIsReady() override { return AdmobHelper::BannerInterIsReady(); }
    void ShowRewardedInterstitial(AdCallback cb, const std::string& p,
                                  const std::string& i) override {
        AdmobHelper::ShowRewardedInterstitial(std::move(cb), p, i);
    }
    void ShowBannerInterstitial(AdCallback cb, const std::string& p, const std::string& i,
                                float timeClose) override {
        AdmobHelper::ShowBannerInterstitial(std::move(cb), p, i, timeClose);
    }
    void InitInter() override { AdmobHelper::InitInter(); }
    void InitReward() override { AdmobHelper::InitReward(); }
    void InitRewardInter() override { AdmobHelper::InitRewardInter(); }
    void InitBannerInter() override { AdmobHelper::InitBannerInter(); }
    bool IsInitInter() override { return AdmobHelper::IsInitInter; }
    bool IsInitReward() override { return AdmobHelper::IsInitReward; }
    bool IsInitRewardInter() override { return AdmobHelper::IsInitRewardInter; }
    bool IsInitBannerInter() override { return AdmobHelper::IsInitBannerInter; }
    void InitBanner() override { AdmobHelper::InitBanner(); }
    void LoadBanner() override { AdmobHelper::LoadBanner(); }
    void ShowBanner() override { AdmobHelper::ShowBanner(); }
    void HideBanner() override { AdmobHelper::HideBanner(); }
    void DestroyBanner() override { AdmobHelper::DestroyBanner(); }
    void ShowBannerRectangle(BannerPos pos, Vector2Int offset, bool scale, const std::string& p,
                             const std::string& i) override {
        AdmobHelper::ShowBannerRectangle(pos, offset, scale, p, i);
    }
    void HideBannerRectangle() override { AdmobHelper::HideBannerRectangle(); }
    Routine ShowAppOpen(AdCallback result, const std::string& p, const std::string& i) override {
        return AdmobHelper::ShowAppOpen(std::move(result), p, i);
    }
};

}  // namespace

// ------------------------------------------------------------------ lifecycle

AdmobHelper* AdmobHelper::Create(Transform* parent) {
    auto* go = GameObject::Create("AdmobHelper", parent);
    auto* helper = go->AddComponent<AdmobHelper>();
    auto* rect = GameObject::Create("AdmobBannerRectangle", &go->transform())
                     ->AddComponent<AdmobBannerRectangle>();
    auto* interGo = GameObject::Create("AdmobBannerInterstitial", &go->transform());
    auto* inter = interGo->AddComponent<AdmobBannerInterstitial>();
    auto* content = GameObject::Create("Content", &interGo->transform());
    content->AddComponent<Image>()->color = Color{0, 0, 0, 0.85f};
    inter->content = content->AddComponent<CanvasGroup>();
    inter->timeEnableCloseStatus =
        GameObject::Create("TimeEnableCloseStatus", &content->transform())->AddComponent<Text>();
    inter->closeButton =
        GameObject::Create("CloseButton", &content->transform())->AddComponent<Button>();
    auto* appOpen =
        GameObject::Create("AdmobAppOpen", &go->transform())->AddComponent<AdmobAppOpen>();
    helper->bannerRectangle = rect;
    helper->admobBannerInterstitial = inter;
    helper->admobAppOpen = appOpen;
    return helper;
}

void AdmobHelper::Awake() {
    AdsBase::Awake();
    AdRunCounters::Attach();
    instance = this;
    mediation = AdMediation::ADMOB;
    TAG = "ADMOB ";
    MainThreadDispatcher::Ensure();
    BindInvoke("RewardInterLoad", [this] { RewardInterLoad(); });
    entry_ = std::make_unique<AdmobNetwork>();
    AdsManager::RegisterNetwork(AdMediation::ADMOB, entry_.get());
}

void AdmobHelper::OnDestroy() {
    if (entry_) AdsManager::UnregisterNetwork(AdMediation::ADMOB, entry_.get());
    if (instance == this) instance = nullptr;
}

void AdmobHelper::ResetClassState() {
    for (auto* ad : {&rewardedAd, &interstitialAd, &rewardInterAd}) {
        if (*ad) (*ad)->Destroy();
        ad->reset();
    }
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    appKey = "UnSupport";
    instance = nullptr;
    IsInit = false;
    rewardInterStatus_ = AdEvent::None;
    rewardInterPlacementName = "DefaultRewardedVideo";
    rewardInterItemName = "Default";
    IsInitRewardInter = false;
    rewardInterCountMax = 3;
    rewardInterCountTry = 0;
    bannerAdUnitId.clear();
    tryLoadBanner = false;
    IsInitBannerInter = false;
    rewardInterPauseHeld = false;
    rewardInterShowing = false;
    ResetBaseState();
}

void AdmobHelper::RewardInterStatus(AdEvent value) {
    if (value == rewardInterStatus_) return;
    rewardInterStatus_ = value;
    AdsManager::SetStatus(AdType::InterReward, value, rewardInterPlacementName, rewardInterItemName,
                          mediation, "");
}

// ------------------------------------------------------------------ start-up

Routine AdmobHelper::DOInit(std::function<void()> onInitDone, bool loadOnInitDone) {
    if (!instance) AdsManager::LogError(kNoInstanceError);
    if (auto* s = AdsSettings::Instance()) {
        interReloadMax = s->autoReLoadMax;
        rewardReloadMax = s->autoReLoadMax;
        rewardInterCountMax = s->autoReLoadMax;
    }
    auto loadFormats = [loadOnInitDone] {
        if (!loadOnInitDone) return;
        InitInter();
        InitReward();
        auto* s = AdsSettings::Instance();
        if (s && s->useBanner == AdMediation::ADMOB) InitBanner();
    };
    if (IsInit) {
        loadFormats();
        if (onInitDone) onInitDone();
        co_return;
    }
    if (auto* client = AdNetworkClients::Admob()) {
        client->SetIosAppPauseOnBackground(true);
        AdsManager::Log(TAG + "Init: " + (Units() ? Units()->appId : std::string()));
        client->DisableMediationInitialization();
        client->Initialize([loadFormats, onInitDone](const sdk::admob::InitStatus& st) {
            AdNetworkClients::OnGameThread([loadFormats, onInitDone, text = st.text] {
                loadFormats();
                IsInit = true;
                AdsManager::Log(TAG + "Initialize: DONE " + text);
                if (onInitDone) onInitDone();
            });
        });
    } else {
        AdsManager::LogError(TAG + "Init: no AdMob client");
    }
    double waited = 0;
    while (!IsInit && waited < 3) {
        co_await NextFrame();
        waited += Time::unscaledDeltaTime();
    }
    if (onInitDone) onInitDone();
}

void AdmobHelper::OnAdPaid(const sdk::admob::AdValue& value) {
    AdsManager::Log(TAG + "OnPaidEvent");
    AdsManager::LogImpressionData(
        AdMediation::ADMOB, AdsManager::AdmobPaidValue{value.valueMicros, value.currencyCode});
}

// ------------------------------------------------------------------ readiness

bool AdmobHelper::RewardIsReady() {
    return rewardedAd && rewardedAd->CanShow();
}
bool AdmobHelper::InterIsReady() {
    return interstitialAd && interstitialAd->CanShow();
}
bool AdmobHelper::RewardInterIsReady() {
    return rewardInterAd && rewardInterAd->CanShow();
}
void AdmobHelper::InitReward() {
    if (instance) instance->RewardInit();
}
void AdmobHelper::InitInter() {
    if (instance) instance->InterInit();
}
void AdmobHelper::InitRewardInter() {
    if (instance) instance->RewardInterInit();
}

bool AdmobHelper::LoadAllowed(const char* loadName, const char* adName, AdEvent status,
                              const std::string& unitId, bool showing) {
    AdsManager::Log(TAG + loadName + ": Status: " + Name(status));
    if (status == AdEvent::LoadRequest) {
        wy::Log::Warning(TAG + adName + " is loading --> return");
        return false;
    }
    if (unitId.empty()) {
        wy::Log::Warning(TAG + adName + " UnitId NULL or Empty --> return");
        return false;
    }
    // A delayed reload must not destroy the ad on screen: its close would never come.
    if (showing) {
        wy::Log::Warning(TAG + adName + " is showing --> return");
        return false;
    }
    return true;
}

void AdmobHelper::RequestAd(AdFormat format, const std::string& unitId,
                            std::shared_ptr<FullScreenAd>& slot, const char* loadedLine,
                            void (AdmobHelper::*onFailed)(const std::any&),
                            void (*onReady)(AdmobHelper&)) {
    Ref<AdmobHelper> self(this);
    auto onLoaded = [self, slot = &slot, loadedLine, onFailed, onReady](
                        std::shared_ptr<FullScreenAd> ad, std::optional<sdk::AdError> error) {
        AdNetworkClients::OnGameThread([self, slot, loadedLine, onFailed, onReady, ad, error] {
            if (!self) {
                if (ad) ad->Destroy();
                return;
            }
            if (!ad || error) {
                (self.get()->*onFailed)(error ? std::any(*error) : std::any());
                return;
            }
            if (loadedLine) AdsManager::Log(TAG + loadedLine + ad->ResponseInfo());
            *slot = ad;
            onReady(*self.get());
        });
    };
    if (auto* client = AdNetworkClients::Admob())
        client->Load(format, unitId, {}, onLoaded);
    else
        onLoaded(nullptr, sdk::AdError{0, "AdMob client unavailable", "admob"});
}

void AdmobHelper::DestroyAd(std::shared_ptr<FullScreenAd>& ad, const char* removeLine,
                            const char* destroyLine) {
    if (!ad) return;
    try {
        if (removeLine) AdsManager::Log(TAG + removeLine);
        ad->Impression.DisconnectAll();
        ad->ShowFailed.DisconnectAll();
        ad->Closed.DisconnectAll();
        ad->Paid.DisconnectAll();
        if (destroyLine) AdsManager::Log(TAG + destroyLine);
        ad->Destroy();
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
    ad.reset();
}

// ------------------------------------------------------------------ rewarded video

void AdmobHelper::RewardInit() {
    if (!IsInitReward)
        PickUnit(adRewardUnitId, IsInitReward, AdFormat::Rewarded, &AdUnitId::rewaredUnitId,
                 "RewardInit");
    RewardLoad();
}

void AdmobHelper::RewardLoad() {
    try {
        if (!LoadAllowed("RewardLoad", "RewardedAd", StatusReward(), adRewardUnitId, rewardShowing))
            return;
        if (RewardIsReady()) {
            RewardOnReady({});
            return;
        }
        DestroyAd(rewardedAd, "RewardedAd try Remove Listener", "RewardedAd try Destroy");
        AdsManager::Log(TAG + "RewardedAd try Load");
        StatusReward(AdEvent::LoadRequest);
        RequestAd(AdFormat::Rewarded, adRewardUnitId, rewardedAd,
                  "RewardedAd ad loaded with response : ", &AdmobHelper::RewardOnLoadFailed,
                  [](AdmobHelper& h) { h.RewardOnReady({}); });
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

void AdmobHelper::RewardOnReady(const std::any&) {
    StatusReward(AdEvent::LoadAvaiable);
    rewardReloadCount = 0;
}

void AdmobHelper::ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                    const std::string& itemName) {
    StartShow(instance, &AdmobHelper::RewardShowSequence, AdType::Reward, std::move(callback),
              placementName, itemName);
}

Routine AdmobHelper::RewardShowSequence(AdCallback callback, std::string placement,
                                        std::string item) {
    if (!IsInitReward) RewardInit();
    rewardPlacementName = placement;
    rewardItemName = item;
    if (RewardIsReady()) {
        AdsManager::Log(TAG + "ShowRewarded -> Ready");
        co_await RewardShow(callback);
        if (auto ad = rewardedAd) {
            Ref<AdmobHelper> self(this);
            std::weak_ptr<FullScreenAd> weak = ad;
            auto same = [self, weak] { return self && weak.lock() && rewardedAd == weak.lock(); };
            ad->ShowFailed.Connect([self, same](const sdk::AdError& e) {
                AdNetworkClients::OnGameThread([self, same, e] {
                    if (same()) self->RewardOnShowFailed(e);
                });
            });
            ad->Closed.Connect([self, same] {
                AdNetworkClients::OnGameThread([self, same] {
                    if (same()) self->RewardOnClose({});
                });
            });
            ad->Paid.Connect([](const sdk::admob::AdValue& v) {
                AdNetworkClients::OnGameThread([v] { OnAdPaid(v); });
            });
            ad->Show([self, same](const sdk::admob::Reward& reward) {
                AdNetworkClients::OnGameThread([self, same, reward] {
                    if (!same()) return;
                    AdsManager::Log(TAG +
                                    "RewardShow userEarnedRewardCallback: " + reward.ToString());
                    self->RewardOnShowSuscess({});
                });
            });
        } else {
            // The ad went away during the wait: end the show so the game does not stay paused.
            RewardOnShowFailed();
        }
    } else {
        StatusReward(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                               : AdEvent::ShowNoInternet);
        if (callback) callback(StatusReward(), AdType::Reward);
        rewardReloadCount = 0;
        RewardLoad();
    }
    co_await NextFrame();
}

void AdmobHelper::RewardOnLoadFailed(const std::any& error) {
    if (auto* e = std::any_cast<sdk::AdError>(&error)) {
        try {
            auto params = AdsManager::ParamsBase(AdType::Reward, rewardPlacementName,
                                                 rewardItemName, AdMediation::ADMOB, "none");
            if (!adRewardUnitId.empty()) params.emplace_back("ad_unit_id", adRewardUnitId);
            if (!e->message.empty()) params.emplace_back("errorDescription", e->message);
            AdsManager::LogEventError(AdType::Reward, AdEvent::LoadNotAvaiable, &params);
            AdsManager::LogError(TAG + "RewardOnLoadFailed " + adRewardUnitId + " Error: " +
                                 e->message + Retry(rewardReloadCount, rewardReloadMax));
        } catch (const std::exception& ex) {
            AdsManager::LogException(ex);
        }
    }
    AdsBase::RewardOnLoadFailed(error);
}

void AdmobHelper::RewardOnShowFailed(const std::any& error) {
    if (std::any_cast<sdk::AdError>(&error)) {
        const std::string message =
            DebugMode::IsOn() ? ErrorMessage(error) : std::string("Unknown");
        AdsManager::LogError(TAG + "RewardOnShowFailed Error: " + message +
                             Retry(rewardReloadCount, rewardReloadMax));
    }
    AdsBase::RewardOnShowFailed(error);
}

// ------------------------------------------------------------------ interstitial

void AdmobHelper::InterInit() {
    if (!IsInitInter)
        PickUnit(adInterAdUnitId, IsInitInter, AdFormat::Interstitial, &AdUnitId::interUnitId,
                 "InterInit");
    InterLoad();
}

void AdmobHelper::InterLoad() {
    try {
        if (!LoadAllowed("InterLoad", "InterstitialAd", StatusInter(), adInterAdUnitId,
                         interShowing))
            return;
        if (InterIsReady()) {
            InterOnReady({});
            return;
        }
        DestroyAd(interstitialAd, "InterstitialAd try Remove Listener",
                  "InterstitialAd try Destroy");
        AdsManager::Log(TAG + "InterstitialAd Load");
        StatusInter(AdEvent::LoadRequest);
        RequestAd(AdFormat::Interstitial, TrimText(adInterAdUnitId), interstitialAd,
                  "Interstitial ad loaded with response : ", &AdmobHelper::InterOnLoadFailed,
                  [](AdmobHelper& h) { h.InterOnReady({}); });
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

void AdmobHelper::InterOnReady(const std::any&) {
    StatusInter(AdEvent::LoadAvaiable);
    interReloadCount = 0;
}

void AdmobHelper::ShowInterstitial(AdCallback callback, const std::string& placementName,
                                   const std::string& itemName) {
    StartShow(instance, &AdmobHelper::InterShowSequence, AdType::Inter, std::move(callback),
              placementName, itemName);
}

Routine AdmobHelper::InterShowSequence(AdCallback callback, std::string placement,
                                       std::string item) {
    interPlacemenetName = placement;
    interItemName = item;
    if (!IsInitInter) InterInit();
    if (InterIsReady()) {
        AdsManager::Log(TAG + "ShowInterstitial -> Ready");
        co_await InterShow(callback);
        if (auto ad = interstitialAd) {
            Ref<AdmobHelper> self(this);
            std::weak_ptr<FullScreenAd> weak = ad;
            auto same = [self, weak] {
                return self && weak.lock() && interstitialAd == weak.lock();
            };
            ad->Impression.Connect([self, same] {
                AdNetworkClients::OnGameThread([self, same] {
                    if (same()) self->InterOnShowSuscess({});
                });
            });
            ad->ShowFailed.Connect([self, same](const sdk::AdError& e) {
                AdNetworkClients::OnGameThread([self, same, e] {
                    if (same()) self->InterOnShowFailed(e);
                });
            });
            ad->Closed.Connect([self, same] {
                AdNetworkClients::OnGameThread([self, same] {
                    if (same()) self->InterOnClose({});
                });
            });
            ad->Paid.Connect([](const sdk::admob::AdValue& v) {
                AdNetworkClients::OnGameThread([v] { OnAdPaid(v); });
            });
            ad->Show();
        } else {
            // The ad went away during the wait: end the show so the game does not stay paused.
            InterOnShowFailed();
        }
    } else {
        StatusInter(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
        if (callback) callback(StatusInter(), AdType::Inter);
        interReloadCount = 0;
        InterLoad();
    }
    co_await NextFrame();
}

void AdmobHelper::InterOnLoadFailed(const std::any& error) {
    if (auto* e = std::any_cast<sdk::AdError>(&error)) {
        try {
            auto params = AdsManager::ParamsBase(AdType::Inter, interPlacemenetName, interItemName,
                                                 AdMediation::ADMOB, "none");
            if (!adInterAdUnitId.empty()) params.emplace_back("ad_unit_id", adInterAdUnitId);
            if (!e->message.empty()) params.emplace_back("errorDescription", e->message);
            AdsManager::LogEventError(AdType::Inter, AdEvent::LoadNotAvaiable, &params);
            AdsManager::LogError(TAG + "InterOnLoadFailed Error: " + e->message +
                                 Retry(interReloadCount, interReloadMax));
        } catch (const std::exception& ex) {
            AdsManager::LogException(ex);
        }
    }
    AdsBase::InterOnLoadFailed(error);
}

void AdmobHelper::InterOnShowFailed(const std::any& error) {
    if (std::any_cast<sdk::AdError>(&error)) {
        const std::string message = DebugMode::IsOn() ? ErrorMessage(error) : "";
        AdsManager::LogError(TAG + "InterOnShowFailed " + adInterAdUnitId + " Error: " + message +
                             Retry(interReloadCount, interReloadMax));
    }
    AdsBase::InterOnShowFailed(error);
}

// ------------------------------------------------------------------ rewarded interstitial

void AdmobHelper::RewardInterInit() {
    if (!IsInitRewardInter)
        PickUnit(adRewardInterUnitId, IsInitRewardInter, AdFormat::RewardedInterstitial,
                 &AdUnitId::rewardInterUnitId, "ReInterInit");
    RewardInterLoad();
}

void AdmobHelper::RewardInterLoad() {
    try {
        if (!LoadAllowed("ReInterLoad", "RewardedInterstitialAd", RewardInterStatus(),
                         adRewardInterUnitId, rewardInterShowing))
            return;
        if (RewardInterIsReady()) {
            RewardInterOnReady();
            return;
        }
        DestroyAd(rewardInterAd, nullptr, nullptr);
        AdsManager::Log(TAG + "RewardedInterstitialAd Load");
        RewardInterStatus(AdEvent::LoadRequest);
        RequestAd(AdFormat::RewardedInterstitial, TrimText(adRewardInterUnitId), rewardInterAd,
                  nullptr, &AdmobHelper::RewardInterOnLoadFailed,
                  [](AdmobHelper& h) { h.RewardInterOnReady(); });
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

void AdmobHelper::RewardInterOnReady() {
    RewardInterStatus(AdEvent::LoadAvaiable);
}

void AdmobHelper::ShowRewardedInterstitial(AdCallback callback, const std::string& placementName,
                                           const std::string& itemName) {
    StartShow(instance, &AdmobHelper::RewardInterShowSequence, AdType::InterReward,
              std::move(callback), placementName, itemName);
}

Routine AdmobHelper::RewardInterShowSequence(AdCallback callback, std::string placement,
                                             std::string item) {
    if (!IsInitRewardInter) InitRewardInter();
    rewardInterPlacementName = placement;
    rewardInterItemName = item;
    if (RewardInterIsReady()) {
        AdsManager::Log(TAG + "RewardInterShow -> Ready");
        RewardInterStatus(AdEvent::Show);
        rewardInterShowing = true;
        rewardInterCountTry = 0;
        onRewardInterShowSuccess = callback;
        co_await Seconds(0.5);
        if (auto ad = rewardInterAd) {
            Ref<AdmobHelper> self(this);
            std::weak_ptr<FullScreenAd> weak = ad;
            auto same = [self, weak] {
                return self && weak.lock() && rewardInterAd == weak.lock();
            };
            ad->ShowFailed.Connect([self, same](const sdk::AdError& e) {
                AdNetworkClients::OnGameThread([self, same, e] {
                    if (same()) self->RewardInterOnShowFailed(e);
                });
            });
            ad->Closed.Connect([self, same] {
                AdNetworkClients::OnGameThread([self, same] {
                    if (same()) self->RewardInterOnClose();
                });
            });
            ad->Paid.Connect([](const sdk::admob::AdValue& v) {
                AdNetworkClients::OnGameThread([v] { OnAdPaid(v); });
            });
            HoldPause(rewardInterPauseHeld);
            ad->Show([self, same](const sdk::admob::Reward& reward) {
                AdNetworkClients::OnGameThread([self, same, reward] {
                    if (!same()) return;
                    AdsManager::Log(
                        TAG + "RewardInterShow userEarnedRewardCallback: " + reward.ToString());
                    RewardInterStatus(AdEvent::ShowSuccess);
                    // Callers treat a rewarded interstitial as a rewarded video.
                    if (auto cb = std::exchange(self->onRewardInterShowSuccess, nullptr))
                        cb(AdEvent::ShowSuccess, AdType::Reward);
                });
            });
        } else {
            // The ad went away during the wait: end the show so the game does not stay paused.
            RewardInterOnShowFailed();
        }
    } else {
        RewardInterStatus(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable
                                                    : AdEvent::LoadNoInternet);
        if (callback) callback(RewardInterStatus(), AdType::InterReward);
        rewardInterCountTry = 0;
        RewardInterLoad();
    }
}

void AdmobHelper::RewardInterOnLoadFailed(const std::any& error) {
    if (auto* e = std::any_cast<sdk::AdError>(&error)) {
        try {
            auto params = AdsManager::ParamsBase(AdType::InterReward, rewardInterPlacementName,
                                                 rewardInterItemName, AdMediation::ADMOB, "none");
            if (!adRewardInterUnitId.empty())
                params.emplace_back("ad_unit_id", adRewardInterUnitId);
            if (!e->message.empty()) params.emplace_back("errorDescription", e->message);
            AdsManager::LogEventError(AdType::InterReward, AdEvent::LoadNotAvaiable, &params);
            AdsManager::LogError(TAG + "RewardInterOnLoadFailed Error: " + e->message +
                                 Retry(rewardInterCountTry, rewardInterCountMax));
        } catch (const std::exception& ex) {
            AdsManager::LogException(ex);
        }
    }
    RewardInterStatus(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable
                                                : AdEvent::LoadNoInternet);
    // A reload failing while an ad is up leaves that ad's request alone.
    if (!rewardInterShowing) {
        ReleasePause(rewardInterPauseHeld);
        if (auto cb = std::exchange(onRewardInterShowSuccess, nullptr))
            cb(RewardInterStatus(), AdType::InterReward);
    }
    if (rewardInterCountTry < rewardInterCountMax) {
        ++rewardInterCountTry;
        Invoke("RewardInterLoad", static_cast<float>(rewardInterCountTry * 15));
    }
}

void AdmobHelper::RewardInterOnShowFailed(const std::any& error) {
    const std::string message = DebugMode::IsOn() ? ErrorMessage(error) : std::string("Unknown");
    AdsManager::LogError(TAG + "RewardInterOnShowFailed " + adRewardInterUnitId +
                         " Error: " + message + Retry(rewardInterCountTry, rewardInterCountMax));
    RewardInterStatus(AdEvent::ShowFailed);
    rewardInterShowing = false;
    ReleasePause(rewardInterPauseHeld);
    if (auto cb = std::exchange(onRewardInterShowSuccess, nullptr))
        cb(AdEvent::ShowFailed, AdType::InterReward);
    RewardInterLoad();
}

void AdmobHelper::RewardInterOnClose() {
    AdsManager::Log(TAG + "RewardInterOnClose: " + Name(RewardInterStatus()));
    rewardInterShowing = false;
    ReleasePause(rewardInterPauseHeld);
    if (auto cb = std::exchange(onRewardInterShowSuccess, nullptr))
        cb(RewardInterStatus() == AdEvent::ShowSuccess ? AdEvent::ShowSuccess : AdEvent::Close,
           AdType::InterReward);
    RewardInterStatus(AdEvent::Close);
    RewardInterLoad();
}

// ------------------------------------------------------------------ standard banner

void AdmobHelper::InitBanner() {
    if (!instance) return;
    bannerAdUnitId = Units() ? Units()->bannerUnitId : std::string();
    const bool notShow = AdsManager::IsNotShowAds();
    AdsManager::Log(TAG + "InitBanner " + bannerAdUnitId +
                    " IsNotShowAds: " + wy::Format::Bool(notShow));
    if (notShow) return;
    if (!bannerView && !bannerAdUnitId.empty()) LoadBanner();
}

void AdmobHelper::LoadBanner() {
    DestroyBanner();
    if (bannerAdUnitId.empty()) {
        wy::Log::Warning(TAG + "BannerAd UnitId NULL or Empty --> return");
        return;
    }
    auto* client = AdNetworkClients::Admob();
    if (!client) {
        OnBannerAdLoadFailed(sdk::AdError{0, "AdMob client unavailable", "admob"});
        return;
    }
    auto* s = AdsSettings::Instance();
    const float widthDp = client->SafeAreaWidthDp() > 0 ? client->SafeAreaWidthDp() : 384.0f;
    const auto size = s && s->fixBannerSmallSize
                          ? sdk::admob::AdSize::Banner()
                          : sdk::admob::AdSize::Adaptive(static_cast<int>(widthDp));
    const auto anchor = s && s->bannerPosition == BannerPos::BottomCenter
                            ? sdk::admob::BannerView::Anchor::Bottom
                            : sdk::admob::BannerView::Anchor::Top;
    bannerView = client->CreateBanner(TrimText(bannerAdUnitId), size, anchor);
    std::weak_ptr<sdk::admob::BannerView> weak = bannerView;
    auto same = [weak] { return weak.lock() && bannerView == weak.lock(); };
    bannerView->Loaded.Connect([same] {
        AdNetworkClients::OnGameThread([same] {
            if (same()) OnBannerAdLoaded();
        });
    });
    bannerView->LoadFailed.Connect([same](const sdk::AdError& e) {
        AdNetworkClients::OnGameThread([same, e] {
            if (same()) OnBannerAdLoadFailed(e);
        });
    });
    bannerView->Opened.Connect([same] {
        AdNetworkClients::OnGameThread([same] {
            if (same()) OnBannerAdShowSuccess();
        });
    });
    StatusBanner(AdEvent::LoadRequest);
    bannerView->Load();
}

void AdmobHelper::OnBannerAdLoaded() {
    StatusBanner(AdEvent::LoadAvaiable);
    if (!bannerView) return;
    if (AdsManager::IsShowBannerRequest)
        bannerView->Show();
    else
        bannerView->Hide();
}

void AdmobHelper::OnBannerAdLoadFailed(const sdk::AdError& error) {
    AdsManager::LogError(TAG + "OnBannerAdLoadFailed Error: " + bannerAdUnitId + " with error: " +
                         (DebugMode::IsOn() ? error.message : std::string("Unknown")));
    StatusBanner(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
    if (!tryLoadBanner) {
        tryLoadBanner = true;
        LoadBanner();
    }
}

void AdmobHelper::OnBannerAdShowSuccess() {
    StatusBanner(AdEvent::ShowSuccess);
}

void AdmobHelper::ShowBanner() {
    if (bannerView)
        bannerView->Show();
    else
        InitBanner();
}

void AdmobHelper::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void AdmobHelper::DestroyBanner() {
    if (!bannerView) return;
    try {
        auto view = std::exchange(bannerView, nullptr);
        view->Loaded.DisconnectAll();
        view->LoadFailed.DisconnectAll();
        view->Opened.DisconnectAll();
        view->Destroy();
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

// ------------------------------------------------------------------ delegations

void AdmobHelper::ShowBannerRectangle(BannerPos position, Vector2Int offsetPosition,
                                      bool scaleRatio, const std::string& placementName,
                                      const std::string& itemName) {
    if (!instance || !instance->bannerRectangle) return;
    auto* rect = instance->bannerRectangle.get();
    if (rect->isCanShowAd()) {
        rect->ShowAd(position, offsetPosition, scaleRatio);
    } else {
        rect->StartRoutine(rect->LoadAd(nullptr, position, offsetPosition, scaleRatio,
                                        placementName, itemName, 5));
    }
}

void AdmobHelper::HideBannerRectangle() {
    if (instance && instance->bannerRectangle) instance->bannerRectangle->HideAd();
}

bool AdmobHelper::BannerInterIsReady() {
    return instance && instance->admobBannerInterstitial &&
           instance->admobBannerInterstitial->isCanShowAd();
}

void AdmobHelper::InitBannerInter() {
    if (!instance || !instance->admobBannerInterstitial) {
        AdsManager::LogError("instance.admobBannerInterstitial NULL");
        return;
    }
    auto* inter = instance->admobBannerInterstitial.get();
    const std::string id = Units() ? Units()->mrecInterUnitId : std::string();
    if (!id.empty()) inter->rectangleAdUnitId(id);
    inter->StartRoutine(inter->LoadAd(nullptr, "default", "default", 5));
    IsInitBannerInter = true;
}

void AdmobHelper::ShowBannerInterstitial(AdCallback callback, const std::string& placementName,
                                         const std::string& itemName, float timeClose) {
    if (!instance || !instance->admobBannerInterstitial) {
        AdsManager::LogError("instance.admobBannerInterstitial NULL");
        // The caller would otherwise wait for an answer that never comes.
        if (callback) callback(AdEvent::ShowNotAvailable, AdType::InterBanner);
        return;
    }
    instance->admobBannerInterstitial->CheckToShow(std::move(callback), placementName, itemName,
                                                   timeClose);
}

namespace {
Routine RunAndFlag(Routine inner, std::shared_ptr<bool> done) {
    co_await inner;
    *done = true;
}
}  // namespace

Routine AdmobHelper::ShowAppOpen(AdCallback result, std::string placement, std::string item) {
    if (!instance || !instance->admobAppOpen) {
        AdsManager::LogError("instance.admobAppOpen NULL");
        if (result) result(AdEvent::Exception, AdType::AppOpen);
        co_return;
    }
    // The sequence runs on the app-open component, so it ends with it; this one waits.
    Ref<AdmobAppOpen> appOpen = instance->admobAppOpen;
    auto done = std::make_shared<bool>(false);
    appOpen->StartRoutine(
        RunAndFlag(appOpen->WaitUntilShow(std::move(result), placement, item, 8.6f), done));
    while (!*done && appOpen) co_await NextFrame();
}

}  // namespace wy
