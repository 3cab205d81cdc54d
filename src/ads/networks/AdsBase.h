#pragma once
// The common base of the network adapters. T is the adapter class itself, so every adapter
// type has its own class-wide statuses, names and counters. The base owns what every adapter
// does alike for the interstitial and the rewarded video: the per-format status and its
// reporting (only changes are reported), the caller's callback, the show sequence that pauses
// the game, and the handling of close, success and failures with reloads after failed loads.
//
// Network clients call back on their own threads; adapters hand those callbacks to the game
// thread with Post before they touch any of this state.

#include <any>
#include <functional>
#include <string>
#include <utility>

#include "ads/AdsManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

template <typename T>
class AdsBase : public Component {
  public:
    static inline std::string TAG = "[ADS] ";
    static inline AdMediation mediation = AdMediation::NONE;

    static inline AdEvent rewardStatus = AdEvent::None;
    static inline std::string rewardPlacementName = "default";
    static inline std::string rewardItemName = "default";
    static inline bool IsInitReward = false;
    static inline int32_t rewardReloadMax = 3;
    static inline int32_t rewardReloadCount = 0;

    static inline AdEvent interStatus = AdEvent::None;
    static inline std::string interPlacemenetName = "default";
    static inline std::string interItemName = "default";
    static inline bool IsInitInter = false;
    static inline int32_t interReloadMax = 3;
    static inline int32_t interReloadCount = 0;

    static inline AdEvent bannerStatus = AdEvent::None;
    static inline std::string bannerPlacemenetName = "default";
    static inline std::string bannerItemName = "default";

    // The callers' callbacks of the shows in progress; empty when none.
    AdCallback onRewardShowSuccess;
    AdCallback onInterShowSuccess;

    static AdEvent StatusReward() { return rewardStatus; }
    static void StatusReward(AdEvent value) {
        if (value == rewardStatus) return;
        rewardStatus = value;
        AdsManager::SetStatus(AdType::Reward, value, rewardPlacementName, rewardItemName, mediation,
                              "");
    }
    static AdEvent StatusInter() { return interStatus; }
    static void StatusInter(AdEvent value) {
        if (value == interStatus) return;
        interStatus = value;
        AdsManager::SetStatus(AdType::Inter, value, interPlacemenetName, interItemName, mediation,
                              "");
    }
    static AdEvent StatusBanner() { return bannerStatus; }
    static void StatusBanner(AdEvent value) {
        if (value == bannerStatus) return;
        bannerStatus = value;
        AdsManager::SetStatus(AdType::Banner, value, bannerPlacemenetName, bannerItemName,
                              mediation, "");
    }

    void Awake() override {
        BindInvoke("RewardLoad", [this] { RewardLoad(); });
        BindInvoke("InterLoad", [this] { InterLoad(); });
    }

    // ---- rewarded video ----
    virtual void RewardInit() = 0;
    virtual void RewardLoad() = 0;
    virtual void RewardOnReady(const std::any& = {}) = 0;

    virtual void RewardOnLoadFailed(const std::any& /*error*/ = {}) {
        // A reload that fails while an ad of this format is up must not end that ad's request.
        if (!rewardShowing) ReleasePause(rewardPauseHeld);
        StatusReward(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable
                                               : AdEvent::LoadNoInternet);
        if (!rewardShowing)
            if (auto cb = std::exchange(onRewardShowSuccess, nullptr))
                cb(StatusReward(), AdType::Reward);
        if (rewardReloadCount < rewardReloadMax) {
            ++rewardReloadCount;
            Invoke("RewardLoad", static_cast<float>(rewardReloadCount) * 5.0f);
        }
    }
    virtual void RewardOnShowFailed(const std::any& /*error*/ = {}) {
        rewardShowing = false;
        ReleasePause(rewardPauseHeld);
        StatusReward(AdEvent::ShowFailed);
        if (auto cb = std::exchange(onRewardShowSuccess, nullptr))
            cb(AdEvent::ShowFailed, AdType::Reward);
        RewardLoad();
    }
    virtual void RewardOnClose(const std::any& = {}) {
        AdsManager::Log(TAG + "RewardOnClose UnPauseApp " + Name(StatusReward()));
        rewardShowing = false;
        ReleasePause(rewardPauseHeld);
        if (auto cb = std::exchange(onRewardShowSuccess, nullptr))
            cb(StatusReward(), AdType::Reward);
        StatusReward(AdEvent::Close);
        RewardLoad();
    }
    virtual void RewardOnShowSuscess(const std::any& = {}) {
        AdsManager::Log(TAG + "RewardOnShowSuscess");
        StatusReward(AdEvent::ShowSuccess);
        if (auto cb = std::exchange(onRewardShowSuccess, nullptr))
            cb(AdEvent::ShowSuccess, AdType::Reward);
    }

    // ---- interstitial ----
    virtual void InterInit() = 0;
    virtual void InterLoad() = 0;
    virtual void InterOnReady(const std::any& = {}) = 0;

    virtual void InterOnLoadFailed(const std::any& /*error*/ = {}) {
        if (!interShowing) ReleasePause(interPauseHeld);
        StatusInter(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
        if (!interShowing)
            if (auto cb = std::exchange(onInterShowSuccess, nullptr))
                cb(StatusInter(), AdType::Inter);
        if (interReloadCount < interReloadMax) {
            ++interReloadCount;
            Invoke("InterLoad", static_cast<float>(interReloadCount) * 5.0f);
        }
    }
    virtual void InterOnShowFailed(const std::any& /*error*/ = {}) {
        interShowing = false;
        ReleasePause(interPauseHeld);
        StatusInter(AdEvent::ShowFailed);
        if (auto cb = std::exchange(onInterShowSuccess, nullptr))
            cb(AdEvent::ShowFailed, AdType::Inter);
        InterLoad();
    }
    virtual void InterOnShowSuscess(const std::any& = {}) {
        StatusInter(AdEvent::ShowSuccess);
        if (auto cb = std::exchange(onInterShowSuccess, nullptr))
            cb(AdEvent::ShowSuccess, AdType::Inter);
    }
    virtual void InterOnClose(const std::any& = {}) {
        interShowing = false;
        ReleasePause(interPauseHeld);
        if (auto cb = std::exchange(onInterShowSuccess, nullptr)) cb(StatusInter(), AdType::Inter);
        StatusInter(AdEvent::Close);
        InterLoad();
    }

    // ---- show sequences, run as nested steps of the adapter's own show sequence ----
    Routine RewardShow(AdCallback result) {
        rewardShowing = true;
        StatusReward(AdEvent::Show);
        onRewardShowSuccess = std::move(result);
        if (auto cb = onRewardShowSuccess) cb(StatusReward(), AdType::Reward);
        co_await Seconds(0.5);
        rewardReloadCount = 0;
        HoldPause(rewardPauseHeld);
    }
    Routine InterShow(AdCallback status) {
        interShowing = true;
        StatusInter(AdEvent::Show);
        onInterShowSuccess = std::move(status);
        if (auto cb = onInterShowSuccess) cb(StatusInter(), AdType::Inter);
        co_await Seconds(0.5);
        interReloadCount = 0;
        HoldPause(interPauseHeld);
    }

    // True from the start of a show sequence until its ad closes or fails to show. An ad of a
    // format that is up cannot be shown again, so adapters count a format as ready only while
    // this is false.
    static bool RewardShowing() { return rewardShowing; }
    static bool InterShowing() { return interShowing; }

    // Runs fn on the game thread with the adapter: at once when called there, otherwise through
    // the dispatcher. Dropped when the adapter is gone by then. Safe from any thread.
    static void Post(Ref<T> self, std::function<void(T&)> fn) {
        auto run = [self = std::move(self), fn = std::move(fn)] {
            if (auto* t = self.get()) fn(*t);
        };
        if (Engine::IsMainThread()) {
            run();
            return;
        }
        try {
            MainThreadDispatcher::Instance().Enqueue(std::function<void()>(std::move(run)));
        } catch (const std::exception& e) {
            Log::Error(TAG + e.what());
        }
    }

    // Puts the class-wide state back to a fresh run's (tests, restarts).
    static void ResetBaseState() {
        rewardStatus = interStatus = bannerStatus = AdEvent::None;
        rewardPlacementName = rewardItemName = "default";
        interPlacemenetName = interItemName = "default";
        bannerPlacemenetName = bannerItemName = "default";
        IsInitReward = IsInitInter = false;
        rewardReloadMax = interReloadMax = 3;
        rewardReloadCount = interReloadCount = 0;
        rewardPauseHeld = interPauseHeld = false;
        rewardShowing = interShowing = false;
    }

  protected:
    using ShowSequence = Routine (T::*)(AdCallback, std::string, std::string);

    // Starts a show sequence on the adapter in the scene; with none, the caller hears at once
    // that nothing can show.
    static void StartShow(T* adapter, ShowSequence sequence, AdType type, AdCallback callback,
                          const std::string& placementName, const std::string& itemName) {
        if (!adapter) {
            if (callback) callback(AdEvent::ShowNotAvailable, type);
            AdsManager::LogError(TAG + "instance NULL");
            return;
        }
        adapter->StartRoutine((adapter->*sequence)(std::move(callback), placementName, itemName));
    }

    // A format pauses the game when its ad goes up and gives that pause back when the ad ends;
    // a failure or close that finds no pause of its own leaves the game's time alone, so a
    // background reload failure never resumes a game the player paused.
    static void HoldPause(bool& held) {
        held = true;
        AdsManager::PauseApp(true);
    }
    static void ReleasePause(bool& held) {
        if (!held) return;
        held = false;
        AdsManager::PauseApp(false);
    }
    static inline bool rewardPauseHeld = false;
    static inline bool interPauseHeld = false;
    static inline bool rewardShowing = false;
    static inline bool interShowing = false;
};

}  // namespace wy
