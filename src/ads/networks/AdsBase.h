#pragma once
// The common base of the network adapters. T is the adapter class itself, so every adapter
// type has its own class-wide statuses, names and counters. The base owns what every adapter
// does alike for its full-screen formats: one slot per format (status and its reporting, the
// request's names, the caller's callback, the unit id, the reload counters), the show request
// that either shows or answers that nothing is ready, the show that pauses the game, and the
// handling of close, success and failures with reloads after failed loads. Adapters add the
// network calls: start a format, load it, say whether it is ready, and present it.
//
// Network clients call back on their own threads; adapters hand those callbacks to the game
// thread before they touch any of this state.

#include <any>
#include <functional>
#include <string>
#include <utility>

#include "ads/AdsManager.h"
#include "platform/ClassState.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/Log.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

// One full-screen format of an adapter: what it is, and its class-wide state.
struct AdSlot {
    // ---- what the format is
    AdType type = AdType::Inter;
    const char* loadCall = "";          // the bound delayed call that reloads the format
    float reloadStep = 5;               // seconds of delay per reload already made
    AdType successType = type;          // the type a caller hears with ShowSuccess
    bool announceShow = true;           // the caller hears (Show, type) when the show starts
    bool closeAnswersClose = false;     // a close before success answers Close, not the status
    const char* closeLine = nullptr;    // debug line at close, followed by the status name
    const char* successLine = nullptr;  // debug line at success
    const char* defaultPlacement = "default";
    const char* defaultItem = "default";

    // ---- state
    AdEvent status = AdEvent::None;
    std::string placement = defaultPlacement;
    std::string item = defaultItem;
    std::string unitId;
    bool isInit = false;
    int32_t reloadMax = 3;
    int32_t reloadCount = 0;
    AdCallback callback;     // the caller of the show in progress; empty when none
    bool pauseHeld = false;  // the show paused the game and owes it a resume
    bool showing = false;    // from the start of a show until its ad closes or fails to show

    void Reset() {
        status = AdEvent::None;
        placement = defaultPlacement;
        item = defaultItem;
        unitId.clear();
        isInit = false;
        reloadMax = 3;
        reloadCount = 0;
        callback = nullptr;
        pauseHeld = showing = false;
    }
};

// How an adapter answers a show request that finds its format not ready, and in which order
// it stores the request's names and starts the format.
struct ShowPlan {
    bool namesBeforeInit = false;
    AdEvent notReadyOnline = AdEvent::ShowNotAvailable;
    AdEvent notReadyOffline = AdEvent::ShowNoInternet;
    bool resetReloadsWhenNotReady = true;
    const char* readyLine = "";  // debug line when the ad is ready
};

template <typename T>
class AdsBase : public Component {
  public:
    static inline std::string TAG = "[ADS] ";
    static inline AdMediation mediation = AdMediation::NONE;

    static inline AdSlot reward{.type = AdType::Reward,
                                .loadCall = "RewardLoad",
                                .closeLine = "RewardOnClose UnPauseApp ",
                                .successLine = "RewardOnShowSuscess"};
    static inline AdSlot inter{.type = AdType::Inter, .loadCall = "InterLoad"};

    // The names the adapters and tools know the slots' state by.
    static inline AdEvent& rewardStatus = reward.status;
    static inline std::string& rewardPlacementName = reward.placement;
    static inline std::string& rewardItemName = reward.item;
    static inline bool& IsInitReward = reward.isInit;
    static inline int32_t& rewardReloadMax = reward.reloadMax;
    static inline int32_t& rewardReloadCount = reward.reloadCount;
    static inline AdEvent& interStatus = inter.status;
    static inline std::string& interPlacemenetName = inter.placement;
    static inline std::string& interItemName = inter.item;
    static inline bool& IsInitInter = inter.isInit;
    static inline int32_t& interReloadMax = inter.reloadMax;
    static inline int32_t& interReloadCount = inter.reloadCount;
    // The callers' callbacks of the shows in progress.
    static inline AdCallback& onRewardShowSuccess = reward.callback;
    static inline AdCallback& onInterShowSuccess = inter.callback;

    static inline AdEvent bannerStatus = AdEvent::None;
    static inline std::string bannerPlacemenetName = "default";
    static inline std::string bannerItemName = "default";

    static AdEvent StatusReward() { return reward.status; }
    static void StatusReward(AdEvent value) { Status(reward, value); }
    static AdEvent StatusInter() { return inter.status; }
    static void StatusInter(AdEvent value) { Status(inter, value); }
    static AdEvent StatusBanner() { return bannerStatus; }
    static void StatusBanner(AdEvent value) {
        if (value == bannerStatus) return;
        bannerStatus = value;
        AdsManager::SetStatus(AdType::Banner, value, bannerPlacemenetName, bannerItemName,
                              mediation, "");
    }

    // A slot's status: only changes are stored and reported.
    static void Status(AdSlot& slot, AdEvent value) {
        if (value == slot.status) return;
        slot.status = value;
        AdsManager::SetStatus(slot.type, value, slot.placement, slot.item, mediation, "");
    }

    void Awake() override {
        BindInvoke("RewardLoad", [this] { RewardLoad(); });
        BindInvoke("InterLoad", [this] { InterLoad(); });
    }

    // ---- rewarded video ----
    virtual void RewardInit() = 0;
    virtual void RewardLoad() = 0;
    virtual void RewardOnReady(const std::any& = {}) = 0;
    virtual void RewardOnLoadFailed(const std::any& /*error*/ = {}) { OnLoadFailed(reward); }
    virtual void RewardOnShowFailed(const std::any& /*error*/ = {}) { OnShowFailed(reward); }
    virtual void RewardOnClose(const std::any& = {}) { OnClose(reward); }
    virtual void RewardOnShowSuscess(const std::any& = {}) { OnShowSuccess(reward); }

    // ---- interstitial ----
    virtual void InterInit() = 0;
    virtual void InterLoad() = 0;
    virtual void InterOnReady(const std::any& = {}) = 0;
    virtual void InterOnLoadFailed(const std::any& /*error*/ = {}) { OnLoadFailed(inter); }
    virtual void InterOnShowFailed(const std::any& /*error*/ = {}) { OnShowFailed(inter); }
    virtual void InterOnShowSuscess(const std::any& = {}) { OnShowSuccess(inter); }
    virtual void InterOnClose(const std::any& = {}) { OnClose(inter); }

    // ---- show sequences, run as nested steps of the adapter's own show sequence ----
    Routine RewardShow(AdCallback result) { return Show(reward, std::move(result)); }
    Routine InterShow(AdCallback status) { return Show(inter, std::move(status)); }

    // An ad of a format that is up cannot be shown again, so adapters count a format as ready
    // only while this is false.
    static bool RewardShowing() { return reward.showing; }
    static bool InterShowing() { return inter.showing; }

    // Runs fn on the game thread with the adapter: at once when called there, otherwise through
    // the dispatcher. Dropped when the adapter is gone by then. Safe from any thread.
    static void Post(Ref<T> self, std::function<void(T&)> fn) {
        auto run = [self = std::move(self), fn = std::move(fn)] {
            if (auto* t = self.get()) fn(*t);
        };
        MainThreadDispatcher::RunOnMainThread(std::move(run), TAG);
    }

    // Puts the class-wide state back to a fresh run's (tests, restarts).
    static void ResetBaseState() {
        reward.Reset();
        inter.Reset();
        bannerStatus = AdEvent::None;
        bannerPlacemenetName = bannerItemName = "default";
    }

  protected:
    // ---- what an adapter does for a slot; the base dispatches the two formats it knows ----
    virtual void InitSlot(AdSlot& slot) {
        if (&slot == &reward)
            RewardInit();
        else
            InterInit();
    }
    virtual void LoadSlot(AdSlot& slot) {
        if (&slot == &reward)
            RewardLoad();
        else
            InterLoad();
    }
    // Adapters that run ShowRequest say whether a format has an ad that can show now, and
    // present the network's ad once the show has paused the game. A network that never has an
    // ad keeps these.
    virtual bool SlotReady(AdSlot&) { return false; }
    virtual void Present(AdSlot&) {}

    // The adapter's show request: store the names and start the format when needed, then show
    // the ad, or answer that nothing is ready and load one.
    Routine ShowRequest(AdSlot& slot, ShowPlan plan, AdCallback callback, std::string placement,
                        std::string item) {
        if (plan.namesBeforeInit) StoreNames(slot, placement, item);
        if (!slot.isInit) InitSlot(slot);
        if (!plan.namesBeforeInit) StoreNames(slot, placement, item);
        if (SlotReady(slot)) {
            AdsManager::Log(TAG + plan.readyLine);
            co_await Show(slot, std::move(callback));
            Present(slot);
        } else {
            Status(slot, AdsManager::IsConnected() ? plan.notReadyOnline : plan.notReadyOffline);
            if (callback) callback(slot.status, slot.type);
            if (plan.resetReloadsWhenNotReady) slot.reloadCount = 0;
            LoadSlot(slot);
        }
        co_await NextFrame();
    }

    // The show: status Show, the caller's callback kept (and told), a short wait, then the
    // game paused for the ad.
    Routine Show(AdSlot& slot, AdCallback result) {
        slot.showing = true;
        Status(slot, AdEvent::Show);
        slot.callback = std::move(result);
        if (slot.announceShow)
            if (auto cb = slot.callback) cb(slot.status, slot.type);
        co_await Seconds(0.5);
        slot.reloadCount = 0;
        HoldPause(slot);
    }

    void OnLoadFailed(AdSlot& slot) {
        // A reload that fails while an ad of this format is up must not end that ad's request.
        if (!slot.showing) ReleasePause(slot);
        Status(slot,
               AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
        if (!slot.showing) Answer(slot, slot.status, slot.type);
        if (slot.reloadCount < slot.reloadMax) {
            ++slot.reloadCount;
            Invoke(slot.loadCall, static_cast<float>(slot.reloadCount) * slot.reloadStep);
        }
    }
    void OnShowFailed(AdSlot& slot) {
        slot.showing = false;
        ReleasePause(slot);
        Status(slot, AdEvent::ShowFailed);
        Answer(slot, AdEvent::ShowFailed, slot.type);
        LoadSlot(slot);
    }
    void OnClose(AdSlot& slot) {
        if (slot.closeLine) AdsManager::Log(TAG + slot.closeLine + Name(slot.status));
        slot.showing = false;
        ReleasePause(slot);
        const bool succeeded = slot.status == AdEvent::ShowSuccess;
        Answer(slot, slot.closeAnswersClose && !succeeded ? AdEvent::Close : slot.status,
               slot.type);
        Status(slot, AdEvent::Close);
        LoadSlot(slot);
    }
    void OnShowSuccess(AdSlot& slot) {
        if (slot.successLine) AdsManager::Log(TAG + slot.successLine);
        Status(slot, AdEvent::ShowSuccess);
        Answer(slot, AdEvent::ShowSuccess, slot.successType);
    }

    // Starts a show sequence on the adapter in the scene; with none, the caller hears at once
    // that nothing can show.
    using ShowSequence = Routine (T::*)(AdCallback, std::string, std::string);
    static void StartShow(T* adapter, ShowSequence sequence, AdType type, AdCallback callback,
                          const std::string& placementName, const std::string& itemName) {
        if (!adapter) {
            if (callback) callback(AdEvent::ShowNotAvailable, type);
            AdsManager::LogError(TAG + "instance NULL");
            return;
        }
        adapter->StartRoutine((adapter->*sequence)(std::move(callback), placementName, itemName));
    }

  private:
    static void StoreNames(AdSlot& slot, const std::string& placement, const std::string& item) {
        slot.placement = placement;
        slot.item = item;
    }
    // The caller hears the show's end once; the callback is gone afterwards.
    static void Answer(AdSlot& slot, AdEvent event, AdType type) {
        if (auto cb = std::exchange(slot.callback, nullptr)) cb(event, type);
    }
    // A format pauses the game when its ad goes up and gives that pause back when the ad ends;
    // a failure or close that finds no pause of its own leaves the game's time alone, so a
    // background reload failure never resumes a game the player paused.
    static void HoldPause(AdSlot& slot) {
        slot.pauseHeld = true;
        AdsManager::PauseApp(true);
    }
    static void ReleasePause(AdSlot& slot) {
        if (!slot.pauseHeld) return;
        slot.pauseHeld = false;
        AdsManager::PauseApp(false);
    }
};

}  // namespace wy
