/*
 * Loads one interstitial within a time limit, shows it and reports status changes to AdsManager.
 * LoadAd hands the request to the AdMob client and then checks status_ once a frame; the client's
 * answer, moved to the game thread, changes that status and so ends the wait. ShowAd connects
 * handlers to the held ad, waits out a delay, pauses the game and presents the ad. The load and
 * the show keep separate caller callbacks, each emptied as it is used, so one request is not
 * answered twice.
 */
#include "ads/networks/AdmobInterstitial.h"

#include <utility>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdNetworkClients.h"
#include "ads/networks/AdRunCounters.h"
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

// A repeated value is neither logged nor reported. The report carries the current names and unit
// id, so these must be stored before the status changes, as LoadAd and ShowAd do.
void AdmobInterstitial::status(AdEvent value) {
    if (value == status_) return;
    status_ = value;
    AdsManager::Log(TypeName() + " " + Name(value));
    AdsManager::SetStatus(adType, value, placementName, itemName, adMediation, adUnitId);
}

bool AdmobInterstitial::isCanShowAd() const {
    if (!ad) {
        wy::Log::Error(TypeName() + " isCanShowAd InterstitialAd NULL");
        return false;
    }
    const bool can = ad->CanShow();
    AdsManager::Log(TypeName() + " isCanShowAd: " + Format::Bool(can));
    return can;
}

Routine AdmobInterstitial::LoadAd(AdCallback result, std::string unitId, std::string placement,
                                  std::string item, float timeOut) {
    AdsManager::Log("InterstitialAd Init");
    if (!unitId.empty()) adUnitId = unitId;
    if (!placement.empty()) placementName = placement;
    if (!item.empty()) itemName = item;

    auto* settings = AdsSettings::Instance();
    const bool useTest = settings && settings->useAdmobTestAdUnitId;
    // The test unit replaces only the id sent to the network; status reports keep using adUnitId
    // as the caller gave it.
    const std::string requested =
        useTest ? AdNetworkClients::AdmobTestUnit(sdk::admob::Format::Interstitial) : unitId;
    if (TrimText(requested).empty()) {
        wy::Log::Error(TypeName() + " load FAILED: UnitId NULL or Empty");
        co_return;
    }
    wy::Log::Info(TypeName() + " AdRequest: " + requested + " Settings.useAdmobTestAdUnitId: " +
                  Format::Bool(useTest) + " timeOut: " + Format::Float(timeOut));
    waited_ = 0;
    timeOut_ = timeOut;
    status(AdEvent::LoadRequest);

    // An ad still held from an earlier load is shown after 0.25 s instead of requesting another.
    // The caller's callback passes to ShowAd, so it hears a show result here, not a load result.
    if (isCanShowAd()) {
        status(AdEvent::LoadAvaiable);
        co_await ShowAd(result, placementName, itemName, 0.25f, false);
        co_return;
    }

    // The held ad, if there is one, cannot show, so it is released before a new one takes its
    // place.
    DestroyAd();
    requestTime_ = Time::realtimeSinceStartup();
    loadResult_ = result;
    Ref<AdmobInterstitial> self(this);
    auto onLoaded = [self, requested](std::shared_ptr<sdk::admob::FullScreenAd> loaded,
                                      std::optional<sdk::AdError> error) {
        AdNetworkClients::OnGameThread([self, requested, loaded, error] {
            // The component may be gone when the answer arrives. Nothing else would then take the
            // loaded ad, so it is destroyed here.
            if (!self) {
                if (loaded) loaded->Destroy();
                return;
            }
            const double secs = Time::realtimeSinceStartup() - self->requestTime_;
            // A missing ad counts as a failure even when the client gives no error; the message is
            // then "Unknown Error".
            if (!loaded || error) {
                const std::string message =
                    error && !error->message.empty() ? error->message : "Unknown Error";
                wy::Log::Error(self->TypeName() + " AdRequest loaded: ERROR: " + message + " " +
                               requested + " in " + Seconds2(secs) + "/" +
                               Seconds2(self->timeOut_));
                self->status(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable
                                                       : AdEvent::LoadNoInternet);
                const auto params = AdsManager::ParamsBase(
                    self->adType, self->placementName, self->itemName, self->adMediation, message);
                AdsManager::LogEventError(self->adType, self->status_, &params);
            } else {
                self->status(AdEvent::LoadAvaiable);
                self->ad = loaded;
                wy::Log::Info(self->TypeName() + " AdRequest: " + Name(self->status_) + " in " +
                              Seconds2(secs) + "/" + Seconds2(self->timeOut_) +
                              " isCanShowAd: " + Format::Bool(self->isCanShowAd()));
                AdsManager::LogEventLoadTime(AdType::InterOpen, self->waited_);
            }
            // Taking the callback out before calling it keeps the time-out and a late answer from
            // both reaching the caller. An ad that arrives after the time-out is still kept and
            // moves the status from LoadTimeOut to LoadAvaiable, but silently for the caller.
            if (auto cb = std::exchange(self->loadResult_, nullptr))
                cb(self->status_, self->adType);
        });
    };
    if (auto* client = AdNetworkClients::Admob())
        client->Load(sdk::admob::Format::Interstitial, TrimText(requested), {}, onLoaded);
    else
        onLoaded(nullptr, sdk::AdError{0, "AdMob client unavailable", "admob"});

    // The limit is tested before each frame's wait: with a timeOut of 2 and frames of 0.5 s, the
    // fifth test finds waited_ at 2.0 and gives up.
    while (status_ == AdEvent::LoadRequest) {
        if (waited_ >= timeOut_) {
            status(AdEvent::LoadTimeOut);
            wy::Log::Error(TypeName() + " AdRequest: TIME OUT in " + Seconds2(waited_));
            if (auto cb = std::exchange(loadResult_, nullptr)) cb(AdEvent::LoadTimeOut, adType);
            break;
        }
        co_await NextFrame();
        // Unscaled, so a paused game cannot hold the request open.
        waited_ += Time::unscaledDeltaTime();
    }
}

// Ends once the ad has been told to show, not when it closes; the outcome arrives through the
// callback. An ad that cannot show is answered with ShowNotAvailable and leaves status and names
// as they were.
Routine AdmobInterstitial::ShowAd(AdCallback result, std::string placement, std::string item,
                                  float delayShow, bool /*autoReload*/) {
    if (!isCanShowAd()) {
        if (result) result(AdEvent::ShowNotAvailable, adType);
        co_return;
    }
    if (!placement.empty()) placementName = placement;
    if (!item.empty()) itemName = item;
    status(AdEvent::Show);
    showResult_ = result;
    Ref<AdmobInterstitial> self(this);
    std::weak_ptr<sdk::admob::FullScreenAd> weak = ad;
    // Handlers act only while their ad is still the held one, so a late event from a replaced ad
    // cannot change the state. The weak pointer keeps the ad's own handlers from holding it alive.
    auto same = [self, weak] { return self && weak.lock() && self->ad == weak.lock(); };
    ad->Paid.Connect([](const sdk::admob::AdValue& value) {
        AdNetworkClients::OnGameThread([value] {
            AdsManager::LogImpressionData(
                AdMediation::ADMOB,
                AdsManager::AdmobPaidValue{value.valueMicros, value.currencyCode});
        });
    });
    ad->Opened.Connect([self, same] {
        AdNetworkClients::OnGameThread([self, same] {
            if (!same()) return;
            self->status(AdEvent::ShowSuccess);
            if (auto cb = std::exchange(self->showResult_, nullptr))
                cb(AdEvent::ShowSuccess, self->adType);
        });
    });
    // Closing resumes the game but calls nobody, since the caller is answered when the ad opens or
    // fails to show.
    ad->Closed.Connect([self, same] {
        AdNetworkClients::OnGameThread([self, same] {
            if (!same()) return;
            AdsManager::PauseApp(false);
            self->status(AdEvent::Close);
        });
    });
    ad->ShowFailed.Connect([self, same](const sdk::AdError& error) {
        AdNetworkClients::OnGameThread([self, same, error] {
            if (!same()) return;
            AdsManager::PauseApp(false);
            self->status(AdEvent::ShowFailed);
            auto params = AdsManager::ParamsBase(self->adType, self->placementName, self->itemName,
                                                 self->adMediation, self->adUnitId);
            params.emplace_back("errorDescription", error.message);
            AdsManager::LogEventError(AdType::AppOpen, AdEvent::ShowFailed, &params);
            if (auto cb = std::exchange(self->showResult_, nullptr))
                cb(AdEvent::ShowFailed, self->adType);
        });
    });
    co_await Seconds(delayShow);
    AdsManager::PauseApp(true);
    if (ad) ad->Show();
}

// The ad leaves the member first, so handler calls already queued for the game thread fail their
// identity check. Disconnecting before Destroy keeps the teardown from raising further events
// here.
void AdmobInterstitial::DestroyAd() {
    if (!ad) return;
    auto old = std::exchange(ad, nullptr);
    old->Paid.DisconnectAll();
    old->Opened.DisconnectAll();
    old->Closed.DisconnectAll();
    old->ShowFailed.DisconnectAll();
    old->Destroy();
}

void AdmobInterstitial::Awake() {
    AdRunCounters::Attach();
    MainThreadDispatcher::Ensure();
}

// Routines go first, so a show still in its delay on this component does not resume after its ad
// is destroyed.
void AdmobInterstitial::OnDestroy() {
    wy::Log::Error(TypeName() + " OnDestroy");
    StopAllRoutines();
    DestroyAd();
}

}  // namespace wy
