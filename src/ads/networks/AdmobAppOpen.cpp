/*
 * Loads and shows one full-screen app-open ad at a time and passes each change of state to the ad
 * manager. WaitUntilShow goes straight to DOShowAd when an ad is ready; otherwise it starts AdMob,
 * begins a load and polls status_ every frame until the load callback changes it or the time-out
 * passes. Client events are posted to the game thread, where they update the status_, OpenAd and
 * onResult that the routines also use. Awake has to run first, since it sets up the dispatcher
 * those posts need.
 */
#include "ads/networks/AdmobAppOpen.h"

#include <utility>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdNetworkClients.h"
#include "ads/networks/AdRunCounters.h"
#include "ads/networks/AdmobHelper.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

namespace {
std::string Seconds2(double s) {
    return Format::Number(s, "#0.00");
}
}  // namespace

void AdmobAppOpen::status(AdEvent value) {
    // Repeated values are dropped, so the ad manager hears of changes only.
    if (value == status_) return;
    status_ = value;
    AdsManager::SetStatus(AdType::AppOpen, value, placementName, itemName, mediation, "");
}

Routine AdmobAppOpen::WaitUntilShow(AdCallback result, std::string placement, std::string item,
                                    float timeOut) {
    placementName = placement;
    itemName = item;
    onResult = result;
    if (isReady()) {
        co_await DOShowAd(result, placementName, itemName);
        co_return;
    }
    // This must finish before DOLoadAd, which reads the unit id it resolves.
    co_await DOInitAd();
    DOLoadAd();
    double waited = 0;
    // The load callback ends this loop by moving status_ on. With a timeOut of 0 the body never
    // runs, and a load still pending counts as timed out at once.
    while (status_ == AdEvent::LoadRequest && waited < timeOut) {
        co_await NextFrame();
        // Unscaled, so a paused game cannot hold the request open.
        waited += Time::unscaledDeltaTime();
    }
    // The state is tested along with the time, so an ad that arrives in the very frame that passes
    // the limit is still shown.
    if (status_ == AdEvent::LoadRequest && waited >= timeOut) {
        status(AdEvent::LoadTimeOut);
        // The callback is taken out before it is called: a load that fails after the time-out
        // finds none left to call, and a new one set from inside the callback is not wiped. An ad
        // that arrives late is still kept for the next request.
        if (auto cb = std::exchange(onResult, nullptr)) cb(AdEvent::LoadTimeOut, AdType::AppOpen);
        co_return;
    }
    co_await DOShowAd(result, placementName, itemName);
}

Routine AdmobAppOpen::DOInitAd() {
    co_await AdmobHelper::DOInit(nullptr, false);
    auto* settings = AdsSettings::Instance();
    const bool useTest = settings && settings->useAdmobTestAdUnitId;
    // With neither the test flag nor settings, the id keeps the value it already has.
    if (useTest)
        appOpenAdUnitId = AdNetworkClients::AdmobTestUnit(sdk::admob::Format::AppOpen);
    else if (settings)
        appOpenAdUnitId = settings->AdmobUnits().appOpenUnitId;
    wy::Log::Info(std::string(TAG) + "AppOpenAd: " + appOpenAdUnitId +
                  " Settings.useAdmobTestAdUnitId: " + Format::Bool(useTest));
}

void AdmobAppOpen::DOLoadAd() {
    if (appOpenAdUnitId.empty()) {
        wy::Log::Info(std::string(TAG) + "Load: adUnitId NULL or EMPTY --> return");
        return;
    }
    // A second WaitUntilShow during a load starts no other request; it polls the same status_ for
    // the one under way.
    if (status_ == AdEvent::LoadRequest) {
        wy::Log::Info(std::string(TAG) + "Load: is loading --> return");
        return;
    }
    if (isReady()) {
        status(AdEvent::LoadAvaiable);
        return;
    }
    // An ad may still be held here that can no longer be shown; it is released before its
    // replacement is requested.
    DestroyOpenAd();
    requestTime_ = Time::realtimeSinceStartup();
    status(AdEvent::LoadRequest);

    Ref<AdmobAppOpen> self(this);
    auto onLoaded = [self](std::shared_ptr<sdk::admob::FullScreenAd> loaded,
                           std::optional<sdk::AdError> error) {
        AdNetworkClients::OnGameThread([self, loaded, error] {
            if (!self) {
                // With the component gone nobody else would take over the loaded ad, so it is
                // destroyed here.
                if (loaded) loaded->Destroy();
                return;
            }
            const double secs = Time::realtimeSinceStartup() - self->requestTime_;
            if (loaded && !error) {
                self->OpenAd = loaded;
                self->status(AdEvent::LoadAvaiable);
                wy::Log::Info(std::string(TAG) + " isLoaded " + Seconds2(secs));
                return;
            }
            const std::string message = error ? error->message : "";
            auto params =
                AdsManager::ParamsBase(AdType::AppOpen, self->placementName, self->itemName,
                                       self->mediation, self->appOpenAdUnitId);
            if (!message.empty()) params.emplace_back("errorDescription", message);
            params.emplace_back("load_time", Seconds2(secs));
            // The state is set before the error event and the callback, because both read status_.
            self->status(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable
                                                   : AdEvent::LoadNoInternet);
            AdsManager::LogEventError(self->adType, self->status_, &params);
            wy::Log::Error(std::string(TAG) + "AdRequest: " + self->appOpenAdUnitId +
                           " with error: " + message + " in " + Seconds2(secs));
            if (auto cb = std::exchange(self->onResult, nullptr))
                cb(self->status_, AdType::AppOpen);
        });
    };
    auto* client = AdNetworkClients::Admob();
    if (!client) {
        // A missing client takes the same path as a failed load. status_ is already LoadRequest at
        // this point, so the failure is what ends the wait in WaitUntilShow.
        onLoaded(nullptr, sdk::AdError{0, "AdMob client unavailable", "admob"});
        return;
    }
    client->Load(sdk::admob::Format::AppOpen, TrimText(appOpenAdUnitId), {}, onLoaded);
}

Routine AdmobAppOpen::DOShowAd(AdCallback result, std::string placement, std::string item) {
    placementName = placement;
    itemName = item;
    onResult = result;
    status(AdEvent::ShowRequest);
    if (OpenAd && OpenAd->CanShow()) {
        status(AdEvent::Show);
        Ref<AdmobAppOpen> self(this);
        std::weak_ptr<sdk::admob::FullScreenAd> weak = OpenAd;
        // An event can still be queued when its ad has been destroyed or replaced; it is then
        // ignored instead of acting on the newer ad. The pointer is weak because the ad stores
        // these handlers, and a shared one would make it keep itself alive.
        auto same = [self, weak] { return self && weak.lock() && self->OpenAd == weak.lock(); };
        OpenAd->Closed.Connect([self, same] {
            AdNetworkClients::OnGameThread([self, same] {
                if (same()) self->OnClose();
            });
        });
        OpenAd->ShowFailed.Connect([self, same](const sdk::AdError& e) {
            AdNetworkClients::OnGameThread([self, same, e] {
                if (same()) self->OnShowFailed(e);
            });
        });
        OpenAd->Impression.Connect([self, same] {
            AdNetworkClients::OnGameThread([self, same] {
                if (same()) self->OnSuccess();
            });
        });
        // There is no check for the current ad here: the value is complete in itself, and revenue
        // counts even after the ad is gone.
        OpenAd->Paid.Connect([](const sdk::admob::AdValue& value) {
            AdNetworkClients::OnGameThread([value] { AdmobHelper::OnAdPaid(value); });
        });
        // onResult is called but kept, so the same callback hears Show first and later Close or
        // ShowFailed.
        if (onResult) onResult(AdEvent::Show, AdType::AppOpen);
        co_await Seconds(0.5);
        AdsManager::PauseApp(true);
        if (OpenAd) OpenAd->Show();
        co_return;
    }
    status(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable : AdEvent::ShowNoInternet);
    DestroyOpenAd();
    if (auto cb = std::exchange(onResult, nullptr)) cb(status_, AdType::AppOpen);
}

// Releases the pause that DOShowAd set just before showing. The ad is destroyed before the
// callback runs, so isReady() is false for a caller that checks it there.
void AdmobAppOpen::OnClose() {
    AdsManager::PauseApp(false);
    status(AdEvent::Close);
    DestroyOpenAd();
    if (auto cb = std::exchange(onResult, nullptr)) cb(AdEvent::Close, AdType::AppOpen);
    status(AdEvent::None);
}

// The game was paused before Show() was called, so a failed show has to release it just as a close
// does.
void AdmobAppOpen::OnShowFailed(const sdk::AdError& error) {
    AdsManager::PauseApp(false);
    status(AdEvent::ShowFailed);
    auto params = AdsManager::ParamsBase(AdType::AppOpen, placementName, itemName, mediation,
                                         appOpenAdUnitId);
    params.emplace_back("errorDescription", error.message);
    AdsManager::LogEventError(adType, AdEvent::ShowFailed, &params);
    DestroyOpenAd();
    if (auto cb = std::exchange(onResult, nullptr)) cb(AdEvent::ShowFailed, AdType::AppOpen);
}

// The impression, not the close, makes this a shown ad, and AdRunCounters counts it under the
// interstitial counter. The caller's callback is not told.
void AdmobAppOpen::OnSuccess() {
    status(AdEvent::ShowSuccess);
}

// OpenAd is cleared first, so events already queued fail their check for the current ad. The
// handlers go before Destroy(), so nothing it raises can reach this component.
void AdmobAppOpen::DestroyOpenAd() {
    if (!OpenAd) return;
    auto ad = std::exchange(OpenAd, nullptr);
    ad->Closed.DisconnectAll();
    ad->ShowFailed.DisconnectAll();
    ad->Impression.DisconnectAll();
    ad->Paid.DisconnectAll();
    ad->Destroy();
}

void AdmobAppOpen::Awake() {
    AdRunCounters::Attach();
    // Without a dispatcher OnGameThread drops its actions, and load results would never arrive.
    MainThreadDispatcher::Ensure();
}

void AdmobAppOpen::OnDestroy() {
    wy::Log::Error("AdmobAppOpen OnDestroy");
    StopAllRoutines();
    DestroyOpenAd();
}

}  // namespace wy
