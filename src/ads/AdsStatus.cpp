// The ad manager's status hub: every status of every ad comes back through SetStatus, which
// starts the backup network, counts successes, shows the notices and raises the analytics
// events; and the pause of the game around a full-screen ad.

#include "ads/AdsData.h"
#include "ads/AdsManager.h"
#include "ads/AdsToast.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace wy {

namespace {
constexpr auto ADMOB = AdMediation::ADMOB;
}  // namespace

// Without a live manager or user data the status is dropped whole: no counters, listeners or
// analytics. Exceptions end in the log, so a failing listener does not reach the caller, but it
// does skip the analytics calls that follow it.
void AdsManager::SetStatus(AdType adType, AdEvent adEvent, std::optional<std::string> placementName,
                           std::optional<std::string> itemName, AdMediation mediation,
                           const std::string& adUnitId) {
    try {
        if (!instance()) return;
        auto user = UserData();
        if (!user) return;
        // Banner and Rectangle go straight to the listeners and analytics below, so they never
        // touch the counters, the notices or the Last... fields.
        if (adType != AdType::Banner && adType != AdType::Rectangle) {
            const bool rewardKind = adType == AdType::Reward || adType == AdType::InterReward;
            switch (adEvent) {
                case AdEvent::LoadNotAvaiable: {
                    auto cfg = GameConfig();
                    // ADMOB is the fallback, so its own failed load must not start it again; it
                    // also has to be among the networks in use and have a registered adapter.
                    if (cfg->adUseBackup && mediation != ADMOB && UsesNetwork(ADMOB)) {
                        if (auto* admob = Network(ADMOB); admob && instance()) {
                            // This setting wins over the two cases below and applies to whichever
                            // full-screen type failed. Otherwise only the format that failed is
                            // started, and only if it is not initialised yet: a failed Inter from
                            // IRON leads to InitInter.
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
                    // Only reward types get a notice here; an interstitial that cannot be shown
                    // stays silent.
                    if (rewardKind) ShowNotice(adEvent);
                    break;
                case AdEvent::ShowSuccess: {
                    const bool interKind = adType == AdType::Inter || adType == AdType::AppOpen ||
                                           adType == AdType::InterOpen ||
                                           adType == AdType::InterBanner;
                    // Types in neither group, such as Native or InGame, are not counted, though
                    // they still reach the general event below.
                    if (interKind || rewardKind) {
                        // Stamped here and again on Close, so after a normal showing the time
                        // counts from the closing of the ad and not from its success.
                        LastTimeShowAd(Now());
                        TotalSuccess++;
                        if (interKind) {
                            TotalInterSuccess++;
                            user->adInterstitial(user->adInterstitial() + 1);
                        } else {
                            TotalRewardSuccess++;
                            user->adRewarded(user->adRewarded() + 1);
                        }
                        // A separate event on top of the general one sent further down: a counted
                        // success is logged twice, here as "ad_success" without its unit id.
                        auto params =
                            ParamsBase(adType, placementName, itemName, mediation, "none");
                        LogEvent(adType, "ad_success", &params);
                        AdsData::Save();
                    }
                    break;
                }
                case AdEvent::Close:
                    LastTimeShowAd(Now());
                    if (adType == AdType::Inter || adType == AdType::Reward ||
                        adType == AdType::AppOpen || adType == AdType::InterReward ||
                        adType == AdType::InterBanner)
                        ShowNotice(AdEvent::Close);
                    break;
                default:
                    break;
            }
            // Updated before the listeners run, so a listener reading these fields sees the status
            // it is being told about.
            LastAdEvent = adEvent;
            LastAdType = adType;
            LastMediation = mediation;
            Log::Info("----------" + Name(mediation) + " " + Name(adType) + " " + Name(adEvent) +
                      " " + adUnitId);
        }
        // Listeners get empty strings for a missing placement or item, while ParamsBase receives
        // the optionals and can still tell missing from empty.
        OnStateChanged.Invoke(adType, adEvent, placementName.value_or(""), itemName.value_or(""));
        auto params = ParamsBase(adType, placementName, itemName, mediation, adUnitId);
        LogEvent(adType, adEvent, &params);
        LogAppsFlyer(adType, adEvent, placementName.value_or(""), itemName.value_or(""));
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// A status without a case, such as ShowFailed, shows nothing. Show uses the loading form with the
// ring; the others are plain notices.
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

// Stops and restarts scaled game time around an ad. The fade is set to ignore the time scale;
// otherwise the fade to silence would freeze as soon as the scale reaches 0.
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
    // Pause and resume share one tween id, so the newer fade replaces the older. Without this, a
    // quick resume would leave two tweens pulling the volume towards 0 and 1 at once.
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

}  // namespace wy
