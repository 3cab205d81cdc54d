/*
 * A load counts itself and reports LoadRequest, then nothing more happens until the test calls one
 * of the OnReady methods. Show uses up the loaded ad and passes control to the base show sequence,
 * or answers with the reason and starts another load. The integer parameter yields separate
 * classes with separate static state, so two adapters can exist side by side with different
 * mediation values. Awake has to run first, since the static readiness checks go through the
 * registered instance.
 */
#pragma once
// An adapter on the common base whose network is the test: loads are counted, and the test
// delivers ready, failure, reward and close events by hand (from any thread through Deliver).

#include "ads/networks/AdsBase.h"

namespace wy::test {

template <int N>
class ScriptedAdapter : public AdsBase<ScriptedAdapter<N>> {
    using Base = AdsBase<ScriptedAdapter<N>>;

  public:
    static inline LiveInstance<ScriptedAdapter> instance;
    bool interLoaded = false, rewardLoaded = false;
    int interLoads = 0, rewardLoads = 0;
    static inline int allInterLoads = 0;  // survives the adapter

    // Identity is set before the base Awake runs, so the base starts with the right mediation and
    // log tag. Adapter 0 takes the place of IRON, other numbers that of ADMOB.
    void Awake() override {
        instance.Replace(this);
        Base::mediation = N == 0 ? AdMediation::IRON : AdMediation::ADMOB;
        Base::TAG = Name(Base::mediation) + " ";
        Base::Awake();
    }

    // The instance is tested first, so the call gives false when no adapter is alive. An ad that
    // is loaded while an interstitial is on screen also counts as not ready.
    static bool InterIsReady() {
        return instance && instance->interLoaded && !Base::InterShowing();
    }
    static bool RewardIsReady() {
        return instance && instance->rewardLoaded && !Base::RewardShowing();
    }

    void RewardInit() override {
        Base::IsInitReward = true;
        RewardLoad();
    }
    void RewardLoad() override {
        Base::StatusReward(AdEvent::LoadRequest);
        ++rewardLoads;
    }
    // The flag is raised before the status goes out, so a listener that asks RewardIsReady in
    // response already sees the ad.
    void RewardOnReady(const std::any& = {}) override {
        rewardLoaded = true;
        Base::StatusReward(AdEvent::LoadAvaiable);
        Base::rewardReloadCount = 0;
    }
    void InterInit() override {
        Base::IsInitInter = true;
        InterLoad();
    }
    void InterLoad() override {
        Base::StatusInter(AdEvent::LoadRequest);
        ++interLoads;
        ++allInterLoads;
    }
    void InterOnReady(const std::any& = {}) override {
        interLoaded = true;
        Base::StatusInter(AdEvent::LoadAvaiable);
        Base::interReloadCount = 0;
    }

    // The adapter's show sequence: base sequence when loaded, the not-ready answer otherwise.
    Routine Show(AdCallback cb, std::string placement, std::string item, bool reward) {
        // Placement and item are stored before any status is reported, so they are in place when
        // the events go out.
        if (reward) {
            Base::rewardPlacementName = placement;
            Base::rewardItemName = item;
            if (RewardIsReady()) {
                // One load pays for one show. Clearing the flag before the wait means that a
                // second request needs a new load.
                rewardLoaded = false;
                co_await Base::RewardShow(std::move(cb));
                co_return;
            }
            Base::StatusReward(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                                         : AdEvent::ShowNoInternet);
            // The callback gets the status read back from the base, the one just reported, and
            // runs before the new load changes it to LoadRequest.
            if (cb) cb(Base::StatusReward(), AdType::Reward);
            Base::rewardReloadCount = 0;
            RewardLoad();
        } else {
            Base::interPlacemenetName = placement;
            Base::interItemName = item;
            if (InterIsReady()) {
                interLoaded = false;
                co_await Base::InterShow(std::move(cb));
                co_return;
            }
            Base::StatusInter(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                                        : AdEvent::ShowNoInternet);
            if (cb) cb(Base::StatusInter(), AdType::Inter);
            InterLoad();
        }
        // Reached on the not-ready paths alone; the loaded paths have returned after the base
        // sequence.
        co_await NextFrame();
    }

    // Registered by an explicit instantiation in the test that uses the adapter.
    static const ClassState classState;
};

template <int N>
const ClassState ScriptedAdapter<N>::classState([] {
    // Static members outlive the adapter object, so counts, tag and mediation are put back here to
    // keep one test from seeing the values of another.
    Base::ResetBaseState();
    allInterLoads = 0;
    Base::TAG = "[ADS] ";
    Base::mediation = AdMediation::NONE;
});

}  // namespace wy::test
