/*
 * Runs the start-up as a chain of coroutines that Start sets going with DOLoad. Each ad load's
 * callback writes outcome_, and the loading loops read it after their await to decide whether the
 * next unit is tried. An accepted year and Confirm cut into this chain: they stop the component's
 * routines and start a new one, which takes over the way to DOLoadGameScene. That routine closes
 * the rectangle, loads the next scene and makes the switch. Status texts pass through the main
 * thread dispatcher, while the other screen changes are made directly.
 */
#include "ads/networks/AdsSplash.h"

#include <cctype>
#include <chrono>
#include <exception>

#include "ads/ATTHelper.h"
#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdmobHelper.h"
#include "analytics/FirebaseManager.h"
#include "analytics/remote/FirebaseRemote.h"
#include "data/DataManager.h"
#include "platform/Application.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

namespace {

// Placement name of both loading chains and both interstitial shows; the item names tell those
// calls apart.
constexpr const char* kPlacement = "ftue_open";

// Goes through unsigned char because toupper is undefined for negative values, which a plain char
// may hold.
std::string Capitals(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One attempt of an opening ad's chain: the tier its first line names (the remote unit stands
// in for the high one), the tier its outcome line names, its unit and its item.
struct Attempt {
    const char* tier;
    const char* outcomeTier;
    std::string unit;
    const char* item;
};

// An unset value and an empty one come out the same, so the chains need a single empty() test to
// fall back to the configured unit.
std::string Remote(const std::optional<std::string>& value) {
    return value ? *value : std::string();
}

// Scene references are optional: a missing object makes the call do nothing, so callers need no
// test of their own. SetText follows the same rule.
void SetActive(const Ref<GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

void SetText(const Ref<Text>& text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace

// ---------------------------------------------------------------- preferences

bool AdsSplash::isShowInterstitial() {
    // The preference counts up from 0. With a limit of 1 the answer is yes at 0 and no at 1; a
    // limit of 0 turns the ad off from the start.
    auto config = DataManager::GameConfig();
    const int32_t showInterstitial = config ? config->adShowInterFTUE : 1;
    return PlayerPrefs::GetInt(kShowInterstitialKey, 0) < showInterstitial;
}

// The unnamed argument has no effect: true and false both add 1.
void AdsSplash::isShowInterstitial(bool) {
    PlayerPrefs::SetInt(kShowInterstitialKey, PlayerPrefs::GetInt(kShowInterstitialKey, 0) + 1);
    PlayerPrefs::Save();
}

bool AdsSplash::isShowBanner() {
    return PlayerPrefs::GetInt(kShowBannerKey, 0) == 0;
}

void AdsSplash::isShowBanner(bool) {
    PlayerPrefs::SetInt(kShowBannerKey, PlayerPrefs::GetInt(kShowBannerKey, 0) + 1);
    PlayerPrefs::Save();
}

int32_t AdsSplash::CurrentYear() {
    // floor cuts the clock's time to whole days, which the calendar type needs. system_clock
    // counts in UTC, so around New Year the result can differ from the device's local year.
    const auto today = std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return static_cast<int32_t>(today.year());
}

// ---------------------------------------------------------------- screens

void AdsSplash::SetProcess(float value, float durationTime) {
    Image* bar = processLoadingImageFill.get();
    if (!bar) return;
    // The running tween goes first, or two tweens would write fillAmount at the same time.
    Tweens::Kill(bar);
    if (durationTime > 0) {
        // The tween works through a Ref and so may outlast the image: the getter then gives 0 and
        // the setter does nothing. It starts from the current fill, so a new target carries on
        // from wherever the previous tween had got to.
        Ref<Image> ref(bar);
        Tweens::To([ref] { return ref ? ref->fillAmount : 0.0f; },
                   [ref](float v) {
                       if (ref) ref->FillAmount(v);
                   },
                   value, durationTime)
            .SetTarget(bar);
    } else {
        bar->FillAmount(value);
    }
}

void AdsSplash::SetStatusText(const std::string& value) {
    {
        // Each new status is also a log line, so a run shows how far the start got.
        std::lock_guard lock(statusMutex_);
        // The countdown sends a text every frame; comparing with the last one keeps that to one
        // log line per changed text.
        if (value != lastStatus_) Log::Info("[AdsSplash] " + value);
        lastStatus_ = value;
    }
    // The queued closure holds its own copy of the text and tests the Ref when it runs, since the
    // scene may be gone by then.
    Ref<AdsSplash> self(this);
    auto update = [self, value] {
        auto* splash = self.get();
        if (!splash) return;
        Text* text = splash->textStatus.get();
        if (text && text->gameObject().activeInHierarchy()) text->text = value;
    };
    try {
        MainThreadDispatcher::Instance().Enqueue(std::function<void()>(std::move(update)));
    } catch (const std::exception& e) {
        // A text that can't be queued ends as a log line, so it doesn't break the routine or ad
        // callback that reported it.
        Log::Error(std::string("[AdsSplash] ") + e.what());
    }
}

// One flag drives both screens in opposite directions, so they are never both asked to be active.
void AdsSplash::ShowSplashScreen(bool splash) {
    SetActive(splashScreen, splash);
    SetActive(actionScreen, !splash);
}

void AdsSplash::Awake() {
    // The dispatcher has to be there before Start sends the first status text through it.
    MainThreadDispatcher::Ensure();
}

void AdsSplash::Start() {
    ShowSplashScreen(true);
    SetProcess(0, 0);
    SetStatusText("Loading please wait...!");

    if (privacyPolicyButton) {
        const std::string link =
            AdsPlatformIsIOS() ? iOSPrivacyPolicyLink : androidPrivacyPolicyLink;
        // Without a link for this platform the privacy object is hidden and its button gets no
        // handler.
        if (link.empty()) {
            SetActive(privacyPolicyGO, false);
        } else {
            privacyClick_ =
                privacyPolicyButton->onClick.Add([link] { Application::OpenURL(link); });
        }
    }

    if (yearConfirmButton) yearConfirmButton->gameObject().SetActive(false);
    // The side buttons show the neighbours of the starting year, 16 years back, while the middle
    // shows dashes because nothing is chosen yet. The first press therefore gives age 17 on the
    // previous button and 15 on the next one.
    SetText(yearPrevButtonContent, std::to_string(yearSelected_ - 1));
    SetText(yearNextButtonContent, std::to_string(yearSelected_ + 1));
    SetText(yearSelectContent, "- - - -");
    Ref<AdsSplash> self(this);
    if (yearPrevButton)
        yearPrevClick_ = yearPrevButton->onClick.Add([self] {
            if (self) self->yearSelected(self->yearSelected() - 1);
        });
    if (yearNextButton)
        yearNextClick_ = yearNextButton->onClick.Add([self] {
            if (self) self->yearSelected(self->yearSelected() + 1);
        });
    if (yearConfirmButton)
        confirmClick_ = yearConfirmButton->onClick.Add([self] {
            if (self) self->Confirm();
        });

    StartRoutine(DOLoad());
}

void AdsSplash::OnDestroy() {
    // Both ads are released with the scene. DOLoadGameScene may have destroyed the rectangle
    // before, so DestroyAd can reach it twice.
    if (interstitialAd) interstitialAd->DestroyAd();
    if (bannerRectangleAd) bannerRectangleAd->DestroyAd();
}

// ---------------------------------------------------------------- load sequence

Routine AdsSplash::DOLoad() {
    // The bar moves over the scene's own time-out, as the configured one is not read yet. The
    // steps below don't wait for the bar.
    SetProcess(0.25f, timeOutLoadAd);
    SetStatusText("Checking ATT...");
    co_await ATTHelper::DOCheckATT();

    SetStatusText("Data manager initialize...");
    co_await DataManager::DOLoad();

    SetStatusText("Admob initialize...");
    // The adapters live on the ad manager's template: AdMob can only start once it exists.
    try {
        AdsManager::CheckInstance();
    } catch (const std::exception& e) {
        // Logged and not passed on: an exception leaving here would end DOLoad, and the player
        // would stay on the splash screen.
        AdsManager::LogException(e);
    }
    Routine admob = AdmobHelper::DOInit(nullptr, false);
    co_await admob;

    auto profile = DataManager::UserData();
    auto config = DataManager::GameConfig();
    SetStatusText("Firebase Manager initialize...");
    co_await FirebaseRemote::Init();
    SetStatusText("Firebase manager geting remote config...");
    co_await FirebaseRemote::Get();

    // A positive configured wait replaces the scene's value, and a remaining 0 becomes 5. A player
    // whose adInterstitial() is 0 gets three times as long: 3.5 becomes 10.5 seconds for each load
    // attempt.
    if (config && config->timeToWaitOpenAd() > 0) timeOutLoadAd = config->timeToWaitOpenAd();
    if (timeOutLoadAd == 0) timeOutLoadAd = 5;
    if (profile && profile->adInterstitial() == 0) timeOutLoadAd *= 3;

    // Without a profile the no-ads flags can't be read, so that case skips the ads too. The wait
    // equals the bar's running time, half the time-out: 1.75 seconds for 3.5.
    if (DataManager::InReview() || !profile || profile->isVIP() || profile->isRemovedAds()) {
        SetProcess(0.75f, timeOutLoadAd * 0.5f);
        co_await Seconds(timeOutLoadAd * 0.5f);
        co_await DOLoadGameScene();
        co_return;
    }

    if (isShowInterstitial() && interstitialAd) {
        co_await LoadInterstitialChain();
    } else {
        co_await Seconds(0.25);
    }
    if (isShowBanner()) {
        co_await LoadRectangleChain();
    } else {
        co_await Seconds(0.25);
    }

    // The rectangle alone decides about the action screen. If it isn't ready, a loaded
    // interstitial is not shown here but left for DOLoadGameScene.
    if (bannerRectangleAd && bannerRectangleAd->isCanShowAd()) {
        if (interstitialAd) {
            AdCallback shown = [](AdEvent e, AdType) {
                AdsManager::Log("Interstitial is " + Capitals(Name(e)) + "...");
            };
            // Shown while the splash screen is still up; the await holds back the swap to the
            // action screen until the show routine has ended.
            Routine show = interstitialAd->ShowAd(shown, kPlacement, kPlacement, 0.25f, false);
            co_await show;
            co_await Seconds(0.25);
        }
        ShowSplashScreen(false);
        co_await Seconds(0.25);
        if (bannerRectangleAd) bannerRectangleAd->ShowAd();
        FirebaseManager::LogEvent("year_confirm_show");
        // Awaited inside DOLoad, so an accepted year or Confirm, which stop the component's
        // routines, ends both together.
        co_await DOAutoCloseAndLoadGame(autoCloseTime);
        co_return;
    }
    SetProcess(0.75f, timeOutLoadAd * 0.5f);
    co_await Seconds(timeOutLoadAd * 0.5f);
    co_await DOLoadGameScene();
}

// Tries up to three units in order. LoadNotAvaiable alone leads to the next one; any other
// outcome, also None when no callback came, ends the chain.
Routine AdsSplash::LoadInterstitialChain() {
    SetProcess(0.5f, timeOutLoadAd);
    SetStatusText("Interstitial is loading...");
    const AdUnitId* units =
        AdsSettings::Instance() ? &AdsSettings::Instance()->AdmobUnits() : nullptr;
    auto config = DataManager::GameConfig();
    const std::string remote = config ? Remote(config->adInterOpenUnitId) : std::string();
    // A remote unit takes the first place and is logged as REMOTE at the start, but its outcome
    // line still says HIGH. With neither a remote unit nor settings the unit id is empty and the
    // attempt is made all the same.
    const Attempt attempts[] = {
        {remote.empty() ? "HIGH" : "REMOTE", "HIGH",
         remote.empty() && units ? units->interOpenHighUnitId : remote, "ftue_open_high"},
        {"MEDIUM", "MEDIUM", units ? units->interOpenMediumUnitId : std::string(),
         "ftue_open_medium"},
        {"ALL", "ALL", units ? units->interOpenAllUnitId : std::string(), "ftue_open_all"}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (outcome_ != AdEvent::LoadNotAvaiable) break;
            SetStatusText("Interstitial is loading again...");
        }
        const Attempt& a = attempts[i];
        AdsManager::Log("Interstitial start loading with timeOut: " +
                        Format::Number(timeOutLoadAd, "#0.0") + " --> " + a.tier + " " + a.unit);
        // Cleared before each load, so the test on the next pass can't take an older result for
        // this one.
        outcome_ = AdEvent::None;
        Ref<AdsSplash> self(this);
        const std::string tier = a.outcomeTier;
        // The callback holds a Ref and a copy of the tier, nothing from this routine's frame, so
        // it can still be called after the routine has ended.
        AdCallback result = [self, tier](AdEvent e, AdType) {
            if (!self) return;
            self->outcome_ = e;
            AdsManager::Log("Interstitial " + tier + " is " + Capitals(Name(e)) + "...");
        };
        // Tested on each pass, because the ad may have gone during the waits.
        if (!interstitialAd) break;
        Routine load = interstitialAd->LoadAd(result, a.unit, kPlacement, a.item, timeOutLoadAd);
        co_await load;
        co_await Seconds(0.25);
    }
}

// Walks its units by the same rule as LoadInterstitialChain and reuses outcome_, so the two chains
// must run one after the other, as DOLoad does. The outcome lines name no tier here.
Routine AdsSplash::LoadRectangleChain() {
    SetProcess(0.75f, timeOutLoadAd);
    SetStatusText("Rectangle is loading...");
    AdsManager::IsShowBannerRectangleRequest = false;
    if (!bannerRectangleAd) {
        co_await Seconds(0.25);
        co_return;
    }
    const AdUnitId* units =
        AdsSettings::Instance() ? &AdsSettings::Instance()->AdmobUnits() : nullptr;
    auto config = DataManager::GameConfig();
    const std::string remote = config ? Remote(config->adBannerOpenUnitId) : std::string();
    const Attempt attempts[] = {
        {remote.empty() ? "HIGH" : "REMOTE", "",
         remote.empty() && units ? units->mrecOpenHighUnitId : remote, "ftue_open_high"},
        {"MEDIUM", "", units ? units->mrecOpenMediumUnitId : std::string(), "ftue_open_medium"},
        {"ALL", "", units ? units->mrecOpenAllUnitId : std::string(), "ftue_open_all"}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && outcome_ != AdEvent::LoadNotAvaiable) break;
        const Attempt& a = attempts[i];
        AdsManager::Log("MRec is start loading timeOut: " + Format::Number(timeOutLoadAd, "#0.0") +
                        " --> " + a.tier + " " + a.unit);
        outcome_ = AdEvent::None;
        Ref<AdsSplash> self(this);
        // The view handed over is ignored; DOLoad asks isCanShowAd afterwards whether there is
        // something to show.
        AdmobBannerRectangle::LoadResult result =
            [self](std::shared_ptr<AdmobBannerRectangle::BannerView>, AdEvent e) {
                if (!self) return;
                self->outcome_ = e;
                AdsManager::Log("MRec is " + Capitals(Name(e)) + "...");
            };
        if (!bannerRectangleAd) break;
        // LoadAd takes no unit id for the rectangle, so each attempt sets its unit first.
        bannerRectangleAd->InitAd(a.unit);
        Routine load = bannerRectangleAd->LoadAd(result, kPlacement, a.item, timeOutLoadAd);
        co_await load;
        co_await Seconds(0.25);
    }
}

// ---------------------------------------------------------------- year chooser

void AdsSplash::yearSelected(int32_t value) {
    const int32_t age = CurrentYear() - value;
    tempAge = age;
    auto interactable = [](const Ref<Button>& b, bool on) {
        if (b) b->interactable = on;
    };
    auto hideConfirm = [this] {
        if (yearConfirmButton) yearConfirmButton->gameObject().SetActive(false);
    };
    if (age < 9) {
        Log::Error("Age Select too small " + std::to_string(age));
        interactable(yearPrevButton, true);
        interactable(yearNextButton, false);
        hideConfirm();
        return;
    }
    if (age >= 60) {
        Log::Error("Age Select too old " + std::to_string(age));
        interactable(yearPrevButton, false);
        interactable(yearNextButton, true);
        hideConfirm();
        return;
    }
    interactable(yearPrevButton, true);
    interactable(yearNextButton, true);
    AdsManager::Log("Age Select " + std::to_string(age));
    yearSelected_ = value;
    SetText(yearPrevButtonContent, std::to_string(value - 1));
    SetText(yearNextButtonContent, std::to_string(value + 1));
    SetText(yearSelectContent, std::to_string(value));
    // The old countdown must stop, or it would go on to load the scene at its own time. The new
    // one gets 65% of the full length: 19.5 seconds for 30.
    StopAllRoutines();
    StartRoutine(DOAutoCloseAndLoadGame(autoCloseTime * 0.65f));
}

// The text follows the time left. With a length of 30, the thanks show for about 20 seconds, the
// call to choose a year for the next 5, and the closing count for the last 5.
Routine AdsSplash::DOAutoCloseAndLoadGame(float length) {
    AdsManager::Log("DOAutoCloseAndLoadGame");
    co_await Seconds(0.25);
    float elapsed = 0;
    while (elapsed < length) {
        co_await NextFrame();
        elapsed += Time::deltaTime();
        const float remaining = length - elapsed;
        if (remaining <= 5) {
            SetStatusText("Auto close and show later in " + Format::Number(remaining, "#0") + "s");
            // The confirm button waits for these last seconds. While no year was tried tempAge is
            // 0, which fails the range, so the button stays hidden.
            if (tempAge >= 6 && tempAge <= 49 && yearConfirmButton)
                yearConfirmButton->gameObject().SetActive(true);
        } else if (remaining <= 10) {
            SetStatusText("Choose your birthday year!");
        } else {
            SetStatusText("Thanks for choosing our game!");
        }
    }
    SetStatusText("Thanks for choosing our game!");
    co_await Seconds(0.25);
    // Logged just for a countdown that ran out with no year tried.
    if (tempAge == 0) FirebaseManager::LogEvent("year_confirm_auto_close");
    co_await DOLoadGameScene();
}

void AdsSplash::Confirm() {
    if (yearConfirmButton) yearConfirmButton->gameObject().SetActive(false);
    if (tempAge == 0) {
        FirebaseManager::LogEvent("year_confirm_click_none");
    } else {
        FirebaseManager::LogEvent("year_confirm_click", {{"age", tempAge}});
        // Raises the preference above 0, so later starts skip the rectangle and the year question.
        // A click without a year leaves it unchanged.
        isShowBanner(true);
    }
    // Stopped first, so the countdown can't start a second DOLoadGameScene beside this one.
    StopAllRoutines();
    StartRoutine(DOLoadGameScene());
}

// ---------------------------------------------------------------- closing sequence

Routine AdsSplash::DOLoadGameScene() {
    // The rectangle belongs to the action screen and goes before the splash screen returns.
    if (bannerRectangleAd) bannerRectangleAd->DestroyAd();
    AdsManager::Log("DOLoadGameScene");
    ShowSplashScreen(true);
    SetProcess(0.85f, 0.5f);
    SetStatusText("Ads manager init...");
    FirebaseManager::LogEvent("ad_manganger_init");
    co_await AdsManager::DOInit();
    co_await EndOfFrame();

    SetProcess(0.9f, 0.5f);
    SetStatusText("Loading game scene...");
    FirebaseManager::LogEvent("load_scene_game");
    // A scene name wins over the index, which is used when the name is empty.
    auto load = loadSceneName.empty() ? SceneManager::LoadSceneAsync(loadSceneIndex)
                                      : SceneManager::LoadSceneAsync(loadSceneName);
    if (!load) {
        Log::Error("[AdsSplash] the next scene could not be loaded");
        co_return;
    }
    // Holds back the switch so the interstitial can be offered first. The wait below therefore
    // ends at 0.9 progress, and isDone is awaited only once activation is allowed.
    load->allowSceneActivation = false;
    while (load->progress() < 0.9f) co_await NextFrame();

    AdsManager::LogWarning("Interstitial timeOut --> try show IsCanShowAd " +
                           Format::Bool(interstitialAd && interstitialAd->isCanShowAd()));
    // Cleared so that the log line after the offer shows this show's result and not one left from
    // loading.
    outcome_ = AdEvent::None;
    if (interstitialAd) {
        Ref<AdsSplash> self(this);
        AdCallback record = [self](AdEvent e, AdType) {
            if (self) self->outcome_ = e;
        };
        Routine show = interstitialAd->ShowAd(record, kPlacement, "start_load", 0.25f, false);
        co_await show;
        // The switch would take the ad's owner with it: it waits for the ad to end, so its
        // close still resumes the game.
        while (interstitialAd && (interstitialAd->status() == AdEvent::Show ||
                                  interstitialAd->status() == AdEvent::ShowSuccess))
            co_await NextFrame();
    }
    AdsManager::LogWarning("Interstitial timeOut --> try show: " + Name(outcome_));
    SetProcess(1, 0.5f);
    SetStatusText("Active game scene...");
    load->allowSceneActivation = true;
    while (!load->isDone()) co_await NextFrame();
}

}  // namespace wy
