/*
 * Runs AdMob for the game: start-up of the client, three full-screen formats, a standard banner,
 * and hand-offs to child components for the rectangle, the banner interstitial and the app-open
 * ad. The full-screen formats share one path, InitFormat, LoadFormat, Present and the failure
 * handlers, and a Format record supplies what differs between them. Ads, the banner and the slots
 * are class-wide state, while the live component is reached through instance, which is why the
 * static entry points check it first. Client events are moved to the game thread and then checked
 * against the current ad or banner, so a late event cannot act on a replacement. Awake registers
 * an adapter through which the ad manager calls in.
 */
#include "ads/networks/AdmobHelper.h"

#include <exception>
#include <utility>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdNetworkClients.h"
#include "ads/networks/AdRunCounters.h"
#include "ads/networks/AdapterEntry.h"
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

// Without settings the answer is false, so real units are the default.
bool UseTestUnits() {
    auto* s = AdsSettings::Instance();
    return s && s->useAdmobTestAdUnitId;
}

// Null when there are no settings. Callers test it and fall back to an empty string, which the
// load methods treat as "no unit" and refuse.
const AdUnitId* Units() {
    auto* s = AdsSettings::Instance();
    return s ? &s->AdmobUnits() : nullptr;
}

// The pointer form of any_cast gives null instead of throwing, so an empty error or one of another
// type ends up as an empty message.
std::string ErrorMessage(const std::any& error) {
    if (auto* e = std::any_cast<sdk::AdError>(&error)) return e->message;
    return {};
}

// Builds log text only and starts no timer. Retry(2, 5) gives " re-trying in 15 seconds 2/5", with
// the leading space that separates it from the error message before it.
std::string Retry(int32_t count, int32_t max) {
    return " re-trying in 15 seconds " + std::to_string(count) + "/" + std::to_string(max);
}

// The adapter as the ad manager reaches it: the common contract and AdMob's extra formats.
class AdmobNetwork final : public AdapterEntry<AdmobHelper> {
  public:
    // The manager holds an object, while AdmobHelper works mostly through statics; these overrides
    // bridge the two and keep no state of their own.
    Routine DOInit(std::function<void()> onInitDone, bool loadOnInitDone) override {
        return AdmobHelper::DOInit(std::move(onInitDone), loadOnInitDone);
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
    bool IsInitRewardInter() override { return AdmobHelper::IsInitRewardInter; }
    bool IsInitBannerInter() override { return AdmobHelper::IsInitBannerInter; }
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
    // Builds the whole object tree in code: the helper at the top, with the rectangle, the banner
    // interstitial and the app-open objects below it. The interstitial's backdrop, countdown text
    // and close button are wired here as well, so a new field on that component has to be filled
    // here too.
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
    // The helper's links are set last, once the children are complete. Methods that use these
    // links check them for null first.
    helper->bannerRectangle = rect;
    helper->admobBannerInterstitial = inter;
    helper->admobAppOpen = appOpen;
    return helper;
}

// The base is set up first, then this object becomes the current instance, and only then is the
// adapter registered. The manager can therefore not reach the static calls through this entry
// before instance is in place.
void AdmobHelper::Awake() {
    AdsBase::Awake();
    AdRunCounters::Attach();
    instance.Replace(this);
    mediation = AdMediation::ADMOB;
    TAG = "ADMOB ";
    MainThreadDispatcher::Ensure();
    BindInvoke("RewardInterLoad", [this] { RewardInterLoad(); });
    entry_ = std::make_unique<AdmobNetwork>();
    AdsManager::RegisterNetwork(AdMediation::ADMOB, entry_.get());
}

// The manager was given a raw pointer to an adapter owned by entry_, so it has to be withdrawn
// before this object's members go away. The check covers a helper whose Awake never made an entry.
void AdmobHelper::OnDestroy() {
    if (entry_) AdsManager::UnregisterNetwork(AdMediation::ADMOB, entry_.get());
}

// Puts the class-wide state back to its starting values. Ads and the banner are told to Destroy
// before their shared pointers are dropped. Clearing tryLoadBanner gives the banner its single
// retry back. A new static that holds run state belongs in this list.
const ClassState AdmobHelper::classState([] {
    for (auto* ad : {&rewardedAd, &interstitialAd, &rewardInterAd}) {
        if (*ad) (*ad)->Destroy();
        ad->reset();
    }
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    appKey = "UnSupport";
    IsInit = false;
    rewardInter.Reset();
    bannerAdUnitId.clear();
    tryLoadBanner = false;
    IsInitBannerInter = false;
    ResetBaseState();
});

// ------------------------------------------------------------------ start-up

Routine AdmobHelper::DOInit(std::function<void()> onInitDone, bool loadOnInitDone) {
    // A missing instance is logged but does not stop the client from starting; the Init calls
    // below check instance for themselves and do nothing without it.
    if (!instance) AdsManager::LogError(kNoInstanceError);
    // The reload limits are taken over before the early exit for a finished start-up, so a
    // repeated call still picks up a changed setting.
    if (auto* s = AdsSettings::Instance()) {
        interReloadMax = s->autoReLoadMax;
        rewardReloadMax = s->autoReLoadMax;
        rewardInterCountMax = s->autoReLoadMax;
    }
    // Captures the flag by value because the client's callback may run after this coroutine has
    // ended. The banner is loaded only when the settings name AdMob as the banner network; the
    // rewarded interstitial is not part of this first load.
    auto loadFormats = [loadOnInitDone] {
        if (!loadOnInitDone) return;
        InitInter();
        InitReward();
        auto* s = AdsSettings::Instance();
        if (s && s->useBanner == AdMediation::ADMOB) InitBanner();
    };
    // Once start-up is done, a further call only loads the formats and answers at once, without
    // initialising the client again.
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
            // The client may call back on another thread, so the work moves to the game thread.
            // The status text is copied out first, because st is only a reference to the
            // callback's argument.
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
    // Waits for the callback to set IsInit, for about three seconds at most, so that a silent or
    // absent client cannot hold up the game's start. At 60 frames a second that is roughly 180
    // frames. Unscaled time is used so that a paused game, with a time scale of zero, still
    // reaches the limit.
    double waited = 0;
    while (!IsInit && waited < 3) {
        co_await NextFrame();
        waited += Time::unscaledDeltaTime();
    }
    if (onInitDone) onInitDone();
}

// Static, so revenue can be reported without a live helper. The amount is passed on in micros,
// unscaled: 2500 stands for 0.0025 of the currency.
void AdmobHelper::OnAdPaid(const sdk::admob::AdValue& value) {
    AdsManager::Log(TAG + "OnPaidEvent");
    AdsManager::LogImpressionData(
        AdMediation::ADMOB, AdsManager::AdmobPaidValue{value.valueMicros, value.currencyCode});
}

// ------------------------------------------------------------------ full-screen formats

// What sets the three full-screen formats apart: the client format, the unit field, and the
// lines each writes.
struct AdmobHelper::Format {
    // Slot and ad are references to the class-wide variables, so a Format sees a newly loaded or
    // released ad at once and holds no copy that could go stale.
    AdSlot& slot;
    std::shared_ptr<FullScreenAd>& ad;
    AdFormat clientFormat;
    std::string AdUnitId::*unitField;
    bool trimUnit;             // the unit is trimmed of white space before the request
    bool readyResetsReloads;   // a ready report resets the reload count
    bool impressionIsSuccess;  // the impression (not a reward) completes the show
    ShowPlan plan;
    const char* initName;    // "<initName>: <unit> Settings.useAdmobTestAdUnitId: ..."
    const char* loadName;    // "<loadName>: Status: ..."
    const char* adName;      // "<adName> is loading --> return" and the like
    const char* removeLine;  // before an old ad is destroyed (may be null)
    const char* destroyLine;
    const char* requestLine;  // before the request
    const char* loadedLine;   // with the response (may be null)
    const char* earnedLine;   // with the reward (null for the interstitial)
    const char* loadFailedName;
    bool loadFailedNamesUnit;
    const char* showFailedName;
    bool showFailedNamesUnit;
    const char* hiddenMessage;  // the show error's message outside the debug mode
    bool showFailedAlwaysLogged;
};

// Finds the record by the slot's address, not its contents; a slot that is neither reward nor
// inter gets the rewarded interstitial's record. The records are function statics, built on the
// first call and kept until the program ends, which is what lets queued callbacks hold a Format by
// reference. The local names hide the slots of the same name, hence the AdmobHelper:: in the
// initialisers.
AdmobHelper::Format& AdmobHelper::FormatOf(const AdSlot& slot) {
    static Format reward{.slot = AdmobHelper::reward,
                         .ad = rewardedAd,
                         .clientFormat = AdFormat::Rewarded,
                         .unitField = &AdUnitId::rewaredUnitId,
                         .trimUnit = false,
                         .readyResetsReloads = true,
                         .impressionIsSuccess = false,
                         .plan = {.readyLine = "ShowRewarded -> Ready"},
                         .initName = "RewardInit",
                         .loadName = "RewardLoad",
                         .adName = "RewardedAd",
                         .removeLine = "RewardedAd try Remove Listener",
                         .destroyLine = "RewardedAd try Destroy",
                         .requestLine = "RewardedAd try Load",
                         .loadedLine = "RewardedAd ad loaded with response : ",
                         .earnedLine = "RewardShow userEarnedRewardCallback: ",
                         .loadFailedName = "RewardOnLoadFailed ",
                         .loadFailedNamesUnit = true,
                         .showFailedName = "RewardOnShowFailed ",
                         .showFailedNamesUnit = false,
                         .hiddenMessage = "Unknown",
                         .showFailedAlwaysLogged = false};
    static Format inter{.slot = AdmobHelper::inter,
                        .ad = interstitialAd,
                        .clientFormat = AdFormat::Interstitial,
                        .unitField = &AdUnitId::interUnitId,
                        .trimUnit = true,
                        .readyResetsReloads = true,
                        .impressionIsSuccess = true,
                        .plan = {.namesBeforeInit = true,
                                 .notReadyOnline = AdEvent::LoadNotAvaiable,
                                 .notReadyOffline = AdEvent::LoadNoInternet,
                                 .readyLine = "ShowInterstitial -> Ready"},
                        .initName = "InterInit",
                        .loadName = "InterLoad",
                        .adName = "InterstitialAd",
                        .removeLine = "InterstitialAd try Remove Listener",
                        .destroyLine = "InterstitialAd try Destroy",
                        .requestLine = "InterstitialAd Load",
                        .loadedLine = "Interstitial ad loaded with response : ",
                        .earnedLine = nullptr,
                        .loadFailedName = "InterOnLoadFailed ",
                        .loadFailedNamesUnit = false,
                        .showFailedName = "InterOnShowFailed ",
                        .showFailedNamesUnit = true,
                        .hiddenMessage = "",
                        .showFailedAlwaysLogged = false};
    static Format rewardInter{.slot = AdmobHelper::rewardInter,
                              .ad = rewardInterAd,
                              .clientFormat = AdFormat::RewardedInterstitial,
                              .unitField = &AdUnitId::rewardInterUnitId,
                              .trimUnit = true,
                              .readyResetsReloads = false,
                              .impressionIsSuccess = false,
                              .plan = {.notReadyOnline = AdEvent::LoadNotAvaiable,
                                       .notReadyOffline = AdEvent::LoadNoInternet,
                                       .readyLine = "RewardInterShow -> Ready"},
                              .initName = "ReInterInit",
                              .loadName = "ReInterLoad",
                              .adName = "RewardedInterstitialAd",
                              .removeLine = nullptr,
                              .destroyLine = nullptr,
                              .requestLine = "RewardedInterstitialAd Load",
                              .loadedLine = nullptr,
                              .earnedLine = "RewardInterShow userEarnedRewardCallback: ",
                              .loadFailedName = "RewardInterOnLoadFailed ",
                              .loadFailedNamesUnit = false,
                              .showFailedName = "RewardInterOnShowFailed ",
                              .showFailedNamesUnit = true,
                              .hiddenMessage = "Unknown",
                              .showFailedAlwaysLogged = true};
    if (&slot == &AdmobHelper::reward) return reward;
    if (&slot == &AdmobHelper::inter) return inter;
    return rewardInter;
}

bool AdmobHelper::RewardIsReady() {
    return rewardedAd && rewardedAd->CanShow();
}
bool AdmobHelper::InterIsReady() {
    return interstitialAd && interstitialAd->CanShow();
}
bool AdmobHelper::RewardInterIsReady() {
    return rewardInterAd && rewardInterAd->CanShow();
}
// Asks the ad itself, not the slot's status: an ad that has loaded but can no longer be shown
// counts as not ready, and LoadFormat then replaces it.
bool AdmobHelper::SlotReady(AdSlot& slot) {
    const auto& ad = FormatOf(slot).ad;
    return ad && ad->CanShow();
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

void AdmobHelper::InitSlot(AdSlot& slot) {
    InitFormat(FormatOf(slot));
}
void AdmobHelper::LoadSlot(AdSlot& slot) {
    LoadFormat(FormatOf(slot));
}

// Picks the ad unit on the first call only and then loads. Later calls go straight to the load, so
// a change of the test setting has no effect while isInit stays set.
void AdmobHelper::InitFormat(Format& f) {
    if (!f.slot.isInit) {
        // The test unit when the settings ask for it.
        const bool test = UseTestUnits();
        // unitField is a pointer to a member, so one line serves the three formats: for the
        // rewarded ad, Units()->*f.unitField reads rewaredUnitId.
        f.slot.unitId = test ? AdNetworkClients::AdmobTestUnit(f.clientFormat)
                             : (Units() ? Units()->*f.unitField : std::string());
        f.slot.isInit = true;
        // Inside this class the plain name Format means the nested struct, so the text helper
        // needs its wy:: prefix.
        AdsManager::Log(TAG + f.initName + ": " + f.slot.unitId +
                        " Settings.useAdmobTestAdUnitId: " + wy::Format::Bool(test));
    }
    LoadFormat(f);
}

// Starts a request only if none is running, a unit is known, no ad of this format is on screen and
// none is ready. The order of the checks matters: the ones that protect a running request or a
// visible ad come before DestroyAd. The result arrives later through onLoaded, which ends in
// FormatReady or FormatLoadFailed.
void AdmobHelper::LoadFormat(Format& f) {
    try {
        AdSlot& slot = f.slot;
        AdsManager::Log(TAG + f.loadName + ": Status: " + Name(slot.status));
        if (slot.status == AdEvent::LoadRequest) {
            wy::Log::Warning(TAG + f.adName + " is loading --> return");
            return;
        }
        if (slot.unitId.empty()) {
            wy::Log::Warning(TAG + f.adName + " UnitId NULL or Empty --> return");
            return;
        }
        // A delayed reload must not destroy the ad on screen: its close would never come.
        if (slot.showing) {
            wy::Log::Warning(TAG + f.adName + " is showing --> return");
            return;
        }
        // A usable ad is kept and simply reported as ready again, so calling this method
        // repeatedly does not spend requests.
        if (SlotReady(slot)) {
            FormatReady(f);
            return;
        }
        // Past the checks, an ad still held here can no longer be shown; it is let go before its
        // successor is requested.
        DestroyAd(f);
        AdsManager::Log(TAG + f.requestLine);
        // Set before the request goes out, so that the status is already in place when the client
        // answers, and a second call meanwhile stops at the first check.
        Status(slot, AdEvent::LoadRequest);
        Ref<AdmobHelper> self(this);
        auto onLoaded = [self, &f](std::shared_ptr<FullScreenAd> ad,
                                   std::optional<sdk::AdError> error) {
            // The ad and the error are captured by value, since the client's callback has returned
            // by the time the queued task may run.
            AdNetworkClients::OnGameThread([self, &f, ad, error] {
                // The helper may be destroyed while a request is under way. Nobody would take over
                // the new ad then, so it is destroyed here instead of being stored.
                if (!self) {
                    if (ad) ad->Destroy();
                    return;
                }
                // A missing ad counts as a failure even when no error came with it; the handler
                // then gets an empty std::any and writes no error event.
                if (!ad || error) {
                    self->FormatLoadFailed(f, error ? std::any(*error) : std::any());
                    return;
                }
                if (f.loadedLine) AdsManager::Log(TAG + f.loadedLine + ad->ResponseInfo());
                // The ad is stored before readiness is reported, so whoever reacts to the status
                // already finds it in place.
                f.ad = ad;
                FormatReady(f);
            });
        };
        const std::string unit = f.trimUnit ? TrimText(slot.unitId) : slot.unitId;
        if (auto* client = AdNetworkClients::Admob())
            client->Load(f.clientFormat, unit, {}, onLoaded);
        else
            onLoaded(nullptr, sdk::AdError{0, "AdMob client unavailable", "admob"});
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}

// The rewarded interstitial keeps its reload count here, since its record has readyResetsReloads
// off; the other two start again from zero.
void AdmobHelper::FormatReady(Format& f) {
    Status(f.slot, AdEvent::LoadAvaiable);
    if (f.readyResetsReloads) f.slot.reloadCount = 0;
}

// Handlers are disconnected before Destroy, so that events raised while the ad is torn down do not
// reach the helper.
void AdmobHelper::DestroyAd(Format& f) {
    auto& ad = f.ad;
    if (!ad) return;
    try {
        if (f.removeLine) AdsManager::Log(TAG + f.removeLine);
        ad->Impression.DisconnectAll();
        ad->ShowFailed.DisconnectAll();
        ad->Closed.DisconnectAll();
        ad->Paid.DisconnectAll();
        if (f.destroyLine) AdsManager::Log(TAG + f.destroyLine);
        ad->Destroy();
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
    // Outside the try block, so the pointer is dropped even if disconnecting or destroying throws;
    // a later load then begins without the old ad.
    ad.reset();
}

// Connects the handlers and puts the ad on screen. What counts as success depends on the format:
// the interstitial completes on its impression, the rewarded formats when the reward is earned. A
// rewarded ad closed early therefore reports a close without a success.
void AdmobHelper::Present(AdSlot& slot) {
    Format& f = FormatOf(slot);
    // A local shared pointer keeps the ad alive until Show has returned, even if a handler
    // releases f.ad in between.
    auto ad = f.ad;
    if (!ad) {
        // The ad went away during the wait: end the show so the game does not stay paused.
        FormatShowFailed(f, {});
        return;
    }
    Ref<AdmobHelper> self(this);
    // The handlers are stored in the ad's own signals. A strong pointer in them would make the ad
    // keep itself alive, so they hold a weak one.
    std::weak_ptr<FullScreenAd> weak = ad;
    // Events of an ad that has since been replaced are not this show's.
    auto on = [self, weak, &f](std::function<void(AdmobHelper&)> handler) {
        AdNetworkClients::OnGameThread([self, weak, &f, handler] {
            // Tested when the queued task runs, not when the event fires, because the ad can be
            // replaced between the two. If ad A raises Closed and ad B is in f.ad by the time the
            // task runs, the event is dropped.
            if (self && weak.lock() && f.ad == weak.lock()) handler(*self.get());
        });
    };
    if (f.impressionIsSuccess)
        ad->Impression.Connect([on, &f] { on([&f](AdmobHelper& h) { h.OnShowSuccess(f.slot); }); });
    ad->ShowFailed.Connect([on, &f](const sdk::AdError& e) {
        on([&f, e](AdmobHelper& h) { h.FormatShowFailed(f, e); });
    });
    ad->Closed.Connect([on, &f] { on([&f](AdmobHelper& h) { h.OnClose(f.slot); }); });
    // Does not go through the check above: revenue from an ad that was seen still counts after
    // that ad has been replaced or the helper destroyed.
    ad->Paid.Connect(
        [](const sdk::admob::AdValue& v) { AdNetworkClients::OnGameThread([v] { OnAdPaid(v); }); });
    // A null earnedLine doubles as the sign of a format without a reward, so Show is called
    // without a reward callback. A rewarded format must set this line, or its success would never
    // be reported.
    if (!f.earnedLine) {
        ad->Show();
        return;
    }
    // The callback goes through the same check as the other events; the reward is copied because
    // the task may run after the client's reference has expired.
    ad->Show([on, &f](const sdk::admob::Reward& earned) {
        on([&f, earned](AdmobHelper& h) {
            AdsManager::Log(TAG + f.earnedLine + earned.ToString());
            h.OnShowSuccess(f.slot);
        });
    });
}

void AdmobHelper::FormatLoadFailed(Format& f, const std::any& error) {
    AdSlot& slot = f.slot;
    // Only a real AdError is worth an event and a log line; an empty error skips both.
    if (auto* e = std::any_cast<sdk::AdError>(&error)) {
        try {
            auto params = AdsManager::ParamsBase(slot.type, slot.placement, slot.item,
                                                 AdMediation::ADMOB, std::string("none"));
            // Empty values are left out of the event instead of being sent as blank parameters.
            if (!slot.unitId.empty()) params.emplace_back("ad_unit_id", slot.unitId);
            if (!e->message.empty()) params.emplace_back("errorDescription", e->message);
            AdsManager::LogEventError(slot.type, AdEvent::LoadNotAvaiable, &params);
            AdsManager::LogError(TAG + f.loadFailedName +
                                 (f.loadFailedNamesUnit ? slot.unitId + " " : std::string()) +
                                 "Error: " + e->message + Retry(slot.reloadCount, slot.reloadMax));
        } catch (const std::exception& ex) {
            AdsManager::LogException(ex);
        }
    }
    // Stands outside both the check and the try block, so the slot learns of the failure even
    // without an error object or when the logging throws.
    OnLoadFailed(slot);
}

// Logs the failure if the format asks for it or there is a real error, then ends the show through
// the base. When Present finds no ad, the error is empty: the rewarded interstitial still logs,
// with "Unknown" outside the debug mode, while the other two stay quiet.
void AdmobHelper::FormatShowFailed(Format& f, const std::any& error) {
    AdSlot& slot = f.slot;
    if (f.showFailedAlwaysLogged || std::any_cast<sdk::AdError>(&error)) {
        const std::string message =
            DebugMode::IsOn() ? ErrorMessage(error) : std::string(f.hiddenMessage);
        AdsManager::LogError(TAG + f.showFailedName +
                             (f.showFailedNamesUnit ? slot.unitId + " " : std::string()) +
                             "Error: " + message + Retry(slot.reloadCount, slot.reloadMax));
    }
    // Reached whether or not anything was logged, so that a failed show is not left open.
    OnShowFailed(slot);
}

// The formats under the names the ad manager and the base know them by.

void AdmobHelper::RewardInit() {
    InitFormat(FormatOf(reward));
}
void AdmobHelper::RewardLoad() {
    LoadFormat(FormatOf(reward));
}
// The argument is ignored because the load callback has already stored the ad in its slot's
// record.
void AdmobHelper::RewardOnReady(const std::any&) {
    FormatReady(FormatOf(reward));
}
void AdmobHelper::RewardOnLoadFailed(const std::any& error) {
    FormatLoadFailed(FormatOf(reward), error);
}
void AdmobHelper::RewardOnShowFailed(const std::any& error) {
    FormatShowFailed(FormatOf(reward), error);
}
void AdmobHelper::InterInit() {
    InitFormat(FormatOf(inter));
}
void AdmobHelper::InterLoad() {
    LoadFormat(FormatOf(inter));
}
void AdmobHelper::InterOnReady(const std::any&) {
    FormatReady(FormatOf(inter));
}
void AdmobHelper::InterOnLoadFailed(const std::any& error) {
    FormatLoadFailed(FormatOf(inter), error);
}
void AdmobHelper::InterOnShowFailed(const std::any& error) {
    FormatShowFailed(FormatOf(inter), error);
}
void AdmobHelper::RewardInterInit() {
    InitFormat(FormatOf(rewardInter));
}
void AdmobHelper::RewardInterLoad() {
    LoadFormat(FormatOf(rewardInter));
}
void AdmobHelper::RewardInterOnReady() {
    FormatReady(FormatOf(rewardInter));
}
void AdmobHelper::RewardInterOnLoadFailed(const std::any& error) {
    FormatLoadFailed(FormatOf(rewardInter), error);
}
void AdmobHelper::RewardInterOnShowFailed(const std::any& error) {
    FormatShowFailed(FormatOf(rewardInter), error);
}
void AdmobHelper::RewardInterOnClose() {
    OnClose(rewardInter);
}

void AdmobHelper::ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                    const std::string& itemName) {
    // The sequence is passed as a member pointer next to the instance, so StartShow can serve the
    // three formats and only the sequence and the ad type differ.
    StartShow(instance.get(), &AdmobHelper::RewardShowSequence, AdType::Reward, std::move(callback),
              placementName, itemName);
}
void AdmobHelper::ShowInterstitial(AdCallback callback, const std::string& placementName,
                                   const std::string& itemName) {
    StartShow(instance.get(), &AdmobHelper::InterShowSequence, AdType::Inter, std::move(callback),
              placementName, itemName);
}
void AdmobHelper::ShowRewardedInterstitial(AdCallback callback, const std::string& placementName,
                                           const std::string& itemName) {
    StartShow(instance.get(), &AdmobHelper::RewardInterShowSequence, AdType::InterReward,
              std::move(callback), placementName, itemName);
}

Routine AdmobHelper::RewardShowSequence(AdCallback callback, std::string placement,
                                        std::string item) {
    // Not a coroutine itself: it returns the Routine that ShowRequest makes, with callback and
    // names moved into it. The format's plan carries the differences in how a missing ad is
    // reported.
    return ShowRequest(reward, FormatOf(reward).plan, std::move(callback), std::move(placement),
                       std::move(item));
}
Routine AdmobHelper::InterShowSequence(AdCallback callback, std::string placement,
                                       std::string item) {
    return ShowRequest(inter, FormatOf(inter).plan, std::move(callback), std::move(placement),
                       std::move(item));
}
Routine AdmobHelper::RewardInterShowSequence(AdCallback callback, std::string placement,
                                             std::string item) {
    return ShowRequest(rewardInter, FormatOf(rewardInter).plan, std::move(callback),
                       std::move(placement), std::move(item));
}

// ------------------------------------------------------------------ standard banner

void AdmobHelper::InitBanner() {
    if (!instance) return;
    // The unit is read and logged even when ads are switched off, so the log shows what would have
    // been used.
    bannerAdUnitId = Units() ? Units()->bannerUnitId : std::string();
    const bool notShow = AdsManager::IsNotShowAds();
    AdsManager::Log(TAG + "InitBanner " + bannerAdUnitId +
                    " IsNotShowAds: " + wy::Format::Bool(notShow));
    if (notShow) return;
    // An existing banner is left alone, which makes repeated calls harmless; LoadBanner, by
    // contrast, replaces whatever is there.
    if (!bannerView && !bannerAdUnitId.empty()) LoadBanner();
}

// Drops the current banner, creates a new one and connects its events before asking for the ad.
// Nothing is shown here: OnBannerAdLoaded decides that once the ad arrives.
void AdmobHelper::LoadBanner() {
    DestroyBanner();
    if (bannerAdUnitId.empty()) {
        wy::Log::Warning(TAG + "BannerAd UnitId NULL or Empty --> return");
        return;
    }
    auto* client = AdNetworkClients::Admob();
    if (!client) {
        // Takes the normal failure path, which calls back into LoadBanner once. With no client at
        // all, two failures are logged and then it stops.
        OnBannerAdLoadFailed(sdk::AdError{0, "AdMob client unavailable", "admob"});
        return;
    }
    auto* s = AdsSettings::Instance();
    // A width of zero or less falls back to 384. The cast below cuts off the fraction, so 411.4
    // asks for an adaptive banner 411 wide.
    const float widthDp = client->SafeAreaWidthDp() > 0 ? client->SafeAreaWidthDp() : 384.0f;
    const auto size = s && s->fixBannerSmallSize
                          ? sdk::admob::AdSize::Banner()
                          : sdk::admob::AdSize::Adaptive(static_cast<int>(widthDp));
    // Only BottomCenter puts the banner at the bottom; other positions, and missing settings, put
    // it at the top.
    const auto anchor = s && s->bannerPosition == BannerPos::BottomCenter
                            ? sdk::admob::BannerView::Anchor::Bottom
                            : sdk::admob::BannerView::Anchor::Top;
    bannerView = client->CreateBanner(TrimText(bannerAdUnitId), size, anchor);
    std::weak_ptr<sdk::admob::BannerView> weak = bannerView;
    // True while the view that raised the event is still the current banner. The weak pointer
    // keeps the view's own handlers from holding it alive, and the test is run inside the queued
    // task because LoadBanner may have replaced the view by then.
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
    // The status is set before Load, so that an answer from the client comes after it and is not
    // overwritten.
    StatusBanner(AdEvent::LoadRequest);
    bannerView->Load();
}

void AdmobHelper::OnBannerAdLoaded() {
    StatusBanner(AdEvent::LoadAvaiable);
    if (!bannerView) return;
    // The request to show or hide may have changed while the ad was loading, so the current wish
    // is read now. Without the Hide branch, a banner that is no longer wanted could appear.
    if (AdsManager::IsShowBannerRequest)
        bannerView->Show();
    else
        bannerView->Hide();
}

// Records the failure as offline or as not available, then tries once more. The flag is set before
// LoadBanner because that call can fail straight back into this method; set afterwards, it would
// let the two call each other without end.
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

// With no view yet, this only starts the load; the banner then appears from OnBannerAdLoaded if
// IsShowBannerRequest is set at that moment.
void AdmobHelper::ShowBanner() {
    if (bannerView)
        bannerView->Show();
    else
        InitBanner();
}

// Keeps the loaded view, so the next ShowBanner can bring it back without a new request.
void AdmobHelper::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void AdmobHelper::DestroyBanner() {
    if (!bannerView) return;
    try {
        // bannerView is emptied before the teardown, so it is null even if a later step throws,
        // and events already queued for the old view fail their check.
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
    // A loaded rectangle is shown at once. Otherwise the load routine gets the position, scale and
    // names with it, and it is started on the rectangle component, not on the helper.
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
    // An empty unit is not passed on, so it does not overwrite what the component already has.
    if (!id.empty()) inter->rectangleAdUnitId(id);
    inter->StartRoutine(inter->LoadAd(nullptr, "default", "default", 5));
    // Says that the first load has been started, not that an ad is there; BannerInterIsReady
    // answers that.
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
// Sets the flag only after the inner routine has run to its end. If the component that runs it is
// destroyed first, the flag stays false, so a waiter needs a second way out.
Routine RunAndFlag(Routine inner, std::shared_ptr<bool> done) {
    co_await inner;
    *done = true;
}
}  // namespace

Routine AdmobHelper::ShowAppOpen(AdCallback result, std::string placement, std::string item) {
    if (!instance || !instance->admobAppOpen) {
        AdsManager::LogError("instance.admobAppOpen NULL");
        // The caller still gets its answer when the component is missing, and the routine ends
        // without waiting.
        if (result) result(AdEvent::Exception, AdType::AppOpen);
        co_return;
    }
    // The sequence runs on the app-open component, so it ends with it; this one waits.
    Ref<AdmobAppOpen> appOpen = instance->admobAppOpen;
    // Shared by two routines that can end in either order; a plain local referenced from the other
    // one could be gone when it is written.
    auto done = std::make_shared<bool>(false);
    appOpen->StartRoutine(
        RunAndFlag(appOpen->WaitUntilShow(std::move(result), placement, item, 8.6f), done));
    while (!*done && appOpen) co_await NextFrame();
}

}  // namespace wy
