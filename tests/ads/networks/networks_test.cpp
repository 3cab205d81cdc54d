// The adapter base against a scripted adapter, the MAX adapter and the in-game ad surfaces.

#include "../AdsTestKit.h"
#include "ScriptedAdapter.h"
#include "ads/networks/AdsNetworks.h"
#include "ads/networks/AdvertyHelper.h"
#include "ads/networks/MaxHelper.h"

namespace wy::test {

// Instantiated whole, so that their class state is registered.
template class ScriptedAdapter<0>;
template class ScriptedAdapter<1>;

namespace {

using Outcomes = std::vector<std::pair<AdEvent, AdType>>;
using A0 = ScriptedAdapter<0>;
using A1 = ScriptedAdapter<1>;

// Two adapter types side by side, since the base keeps its statuses and reload counters per type.
// Status changes are recorded as text such as "Reward:Close", and answers to the caller go to got
// as event and type.
class Adapters : public AdsHarness {
  protected:
    void SetUp() override {
        AdsHarness::SetUp();
        a0 = GameObject::Create("A0")->AddComponent<A0>();
        a1 = GameObject::Create("A1")->AddComponent<A1>();
        stateChanged = AdsManager::OnStateChanged.Add(
            [this](AdType t, AdEvent e, const std::string&, const std::string&) {
                statuses.push_back(Name(t) + ":" + Name(e));
            });
    }
    AdCallback Record() {
        // The callback writes into this fixture, so it must not be called after the test has
        // ended.
        return [this](AdEvent e, AdType t) { got.emplace_back(e, t); };
    }
    A0* a0 = nullptr;
    A1* a1 = nullptr;
    std::vector<std::string> statuses;
    Connection stateChanged;
    Outcomes got;
};

TEST_F(Adapters, StatusesReportOnlyChangesAndStayPerAdapterType) {
    // The repeated LoadRequest adds no entry: four calls leave three statuses.
    A0::StatusReward(AdEvent::LoadRequest);
    A0::StatusReward(AdEvent::LoadRequest);
    A1::StatusInter(AdEvent::LoadRequest);
    A0::StatusBanner(AdEvent::LoadAvaiable);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Reward:LoadRequest", "Inter:LoadRequest",
                                                  "Banner:LoadAvaiable"}));
    EXPECT_EQ(A1::StatusReward(), AdEvent::None);
    EXPECT_EQ(A0::StatusInter(), AdEvent::None);
    EXPECT_EQ(A0::TAG, "IRON ");
    EXPECT_EQ(A1::TAG, "ADMOB ");
    // A0 reported last, but with a banner, and that did not move LastMediation away from ADMOB.
    EXPECT_EQ(AdsManager::LastMediation, AdMediation::ADMOB);
}

TEST_F(Adapters, LoadFailuresReloadAfterFiveTenFifteenSecondsThenStop) {
    A0::rewardReloadCount = 0;
    // Each failure in a row waits 5 seconds longer. The load count is checked 0.1 seconds before
    // the wait ends and 0.1 seconds after it.
    const double expected[] = {5, 10, 15};
    for (double wait : expected) {
        int before = a0->rewardLoads;
        a0->RewardOnLoadFailed();
        EXPECT_EQ(A0::StatusReward(), AdEvent::LoadNotAvaiable);
        RunFor(wait - 0.1);
        EXPECT_EQ(a0->rewardLoads, before) << wait;
        RunFor(0.2);
        EXPECT_EQ(a0->rewardLoads, before + 1) << wait;
    }
    a0->RewardOnLoadFailed();
    // Twice the longest wait, so a fourth reload would have run by now.
    RunFor(30);
    EXPECT_EQ(a0->rewardLoads, 3);
    EXPECT_EQ(A0::rewardReloadCount, 3);
    // The other adapter's counter is its own.
    EXPECT_EQ(A1::rewardReloadCount, 0);

    // The same failure offline is reported as LoadNoInternet instead of LoadNotAvaiable.
    internet = "None";
    a1->InterOnLoadFailed();
    EXPECT_EQ(A1::StatusInter(), AdEvent::LoadNoInternet);
}

TEST_F(Adapters, ReloadsWaitForGameTimeAndDieWithTheAdapter) {
    a0->InterOnLoadFailed();
    // The 5 second wait runs on game time: 10 seconds at scale 0 use up none of it, and 4.5 at
    // scale 1 leave it half a second short when the adapter is destroyed.
    Time::timeScale(0);
    RunFor(10);
    EXPECT_EQ(a0->interLoads, 0);
    Time::timeScale(1);
    RunFor(4.5);
    EXPECT_EQ(a0->interLoads, 0);
    Destroy(a0);
    RunFor(10);
    EXPECT_EQ(A0::interReloadCount, 1);
    // Read from the class total, because a0 must not be touched after Destroy.
    EXPECT_EQ(A0::allInterLoads, 0);  // scheduled, never run
}

TEST_F(Adapters, RewardClosedWithoutRewardAnswersShowOnceAtClose) {
    a0->RewardOnReady();
    a0->StartRoutine(a0->Show(Record(), "RewardCoins", "coins", true));
    // Show is answered as soon as the routine starts; the pause is checked 0.6 seconds later.
    EXPECT_EQ(got, (Outcomes{{AdEvent::Show, AdType::Reward}}));
    RunFor(0.6);
    EXPECT_EQ(Time::timeScale(), 0);
    a0->RewardOnClose();
    // No reward was earned, so the close answers with the status the ad still had, which is Show.
    // The caller sees Show twice and no ShowSuccess.
    EXPECT_EQ(got, (Outcomes{{AdEvent::Show, AdType::Reward}, {AdEvent::Show, AdType::Reward}}));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(A0::StatusReward(), AdEvent::LoadRequest);  // Close, then the reload
    // The reload overwrites Close within the same call, so Close can only be found among the
    // recorded changes.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Reward:Close"), statuses.end());
    EXPECT_EQ(a0->rewardLoads, 1);
    EXPECT_TRUE(log.Contains("IRON RewardOnClose UnPauseApp Show"));
}

TEST_F(Adapters, EarnedRewardAnswersSuccessAndTheCloseCallsNothing) {
    a0->RewardOnReady();
    a0->StartRoutine(a0->Show(Record(), "RewardCoins", "coins", true));
    RunFor(0.6);
    a0->RewardOnShowSuscess();
    a0->RewardOnClose();
    EXPECT_EQ(got,
              (Outcomes{{AdEvent::Show, AdType::Reward}, {AdEvent::ShowSuccess, AdType::Reward}}));
    EXPECT_EQ(AdsManager::TotalRewardSuccess, 1);
    // The volume fades back after an ad, so it is read after a second and not right at the close.
    RunFor(1.1);
    EXPECT_EQ(AdsManager::MasterVolume(), 1);
}

TEST_F(Adapters, ShowFailureAnswersOnceAndReloadsAtOnce) {
    a1->InterOnReady();
    a1->StartRoutine(a1->Show(Record(), "ShowInterMain", "default", false));
    RunFor(0.6);
    a1->InterOnShowFailed();
    EXPECT_EQ(got,
              (Outcomes{{AdEvent::Show, AdType::Inter}, {AdEvent::ShowFailed, AdType::Inter}}));
    // No time has passed since the failure: a failed show reloads inside the call, unlike a failed
    // load, which waits 5 seconds first.
    EXPECT_EQ(a1->interLoads, 1);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Adapters, ABackgroundLoadFailureNeitherResumesThePausedGameNorEndsTheShowingAd) {
    // No ad is up here, so the failed load has no pause of its own to lift and must leave the
    // player's in place.
    Time::timeScale(0);  // the player's pause screen
    a0->RewardOnLoadFailed();
    EXPECT_EQ(Time::timeScale(), 0);
    Time::timeScale(1);

    a0->RewardOnReady();
    a0->StartRoutine(a0->Show(Record(), "RewardCoins", "coins", true));
    RunFor(0.6);
    // The load and its failure overwrite the reward status while the ad is still up, so that
    // status cannot tell whether an ad is showing. The caller must still get its one ShowSuccess.
    a0->RewardLoad();
    a0->RewardOnLoadFailed();  // the reload of the next ad fails while this one is up
    EXPECT_EQ(Time::timeScale(), 0);
    a0->RewardOnShowSuscess();
    a0->RewardOnClose();
    EXPECT_EQ(got,
              (Outcomes{{AdEvent::Show, AdType::Reward}, {AdEvent::ShowSuccess, AdType::Reward}}));
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Adapters, WorkerThreadCallbacksRunOnTheGameThread) {
    std::atomic<bool> onMain{false};
    // The Ref is made here on the game thread, as the capture is set up before the worker starts.
    // onMain is captured by reference, so the posted call has to run before the test ends.
    std::thread worker([ref = Ref<A0>(a0), &onMain] {
        A0::Post(ref, [&onMain](A0& a) {
            onMain = Engine::IsMainThread();
            a.RewardOnReady();
        });
    });
    worker.join();
    // The worker has finished, yet nothing has changed: Post only queues the call, and the next
    // frames run it.
    EXPECT_EQ(A0::StatusReward(), AdEvent::None);
    RunFrames(2);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(A0::StatusReward(), AdEvent::LoadAvaiable);
}

// ---------------------------------------------------------------- MAX

class Max : public Adapters {
  protected:
    void SetUp() override {
        Adapters::SetUp();
        // The unit ids are in place before the component exists, so it cannot read empty ones.
        settings->MAX_Android.mrecUnitId = "00000000000000a5";
        settings->MAX_Android.bannerUnitId = "00000000000000a1";
        max = GameObject::Create("MaxHelper")->AddComponent<MaxHelper>();
    }
    MaxHelper* max = nullptr;
};

TEST_F(Max, ShowsAnswerFailedOnceAndLeaveTheStatus) {
    EXPECT_EQ(MaxHelper::TAG, "MAX ");
    EXPECT_FALSE(MaxHelper::InterIsReady() || MaxHelper::RewardIsReady());
    MaxHelper::ShowVideoRewarded(Record(), "RewardCoins", "coins");
    MaxHelper::ShowInterstitial(Record(), "ShowInterMain", "default");
    RunFrames(3);
    // One answer for each request and no Show before it, since no ad goes up.
    EXPECT_EQ(got, (Outcomes{{AdEvent::ShowFailed, AdType::Reward},
                             {AdEvent::ShowFailed, AdType::Inter}}));
    EXPECT_EQ(MaxHelper::StatusReward(), AdEvent::None);
    // The placement is recorded even though the show failed.
    EXPECT_EQ(MaxHelper::rewardPlacementName, "RewardCoins");
}

TEST_F(Max, RoutedRequestsFailThroughTheRegisteredEntry) {
    AdsNetworks::RegisterAll();
    // With MAX as the only network, the request can end nowhere else.
    settings->adsNetWork = {AdMediation::MAX};
    AdsManager::ShowVideoReward(Record(), "RewardCoins", "coins");
    RunFrames(2);
    EXPECT_EQ(got, (Outcomes{{AdEvent::ShowFailed, AdType::Reward}}));
    EXPECT_TRUE(log.Contains(
        "[AdsManager] ShowVideoReward MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup"));
}

TEST_F(Max, WithoutInstanceTheContractAnswersNotAvailable) {
    Destroy(max);
    RunFrames(1);
    MaxHelper::ShowInterstitial(Record(), "a", "b");
    // Answered inside the call; with a live instance the same request gives ShowFailed.
    EXPECT_EQ(got, (Outcomes{{AdEvent::ShowNotAvailable, AdType::Inter}}));
    EXPECT_TRUE(log.Contains("MAX instance NULL"));
}

TEST_F(Max, RectangleReportsRequestsThenNotAvailableOrNoInternet) {
    MaxHelper::ShowRectangleAd("pause");
    EXPECT_EQ(statuses, (std::vector<std::string>{"Rectangle:LoadRequest", "Rectangle:ShowRequest",
                                                  "Rectangle:ShowNotAvailable"}));
    EXPECT_TRUE(log.Contains("MAX RectangInit: 00000000000000a5"));
    statuses.clear();
    internet = "None";
    // The second request goes through load and show again, and only the last status differs with
    // the connection.
    MaxHelper::ShowRectangleAd("pause");
    EXPECT_EQ(statuses, (std::vector<std::string>{"Rectangle:LoadRequest", "Rectangle:ShowRequest",
                                                  "Rectangle:ShowNoInternet"}));
}

TEST_F(Max, InterLoadAndBannerLines) {
    max->InterLoad();
    EXPECT_EQ(MaxHelper::StatusInter(), AdEvent::LoadRequest);
    EXPECT_TRUE(log.Contains("MAX InterLoad"));
    max->InterOnReady();
    EXPECT_EQ(MaxHelper::StatusInter(), AdEvent::LoadAvaiable);
    MaxHelper::InitBanner();
    EXPECT_TRUE(log.Contains("MAX InitBanner 00000000000000a1 IsNotShowAds: False"));
    // InitBanner has taken the id from the settings; emptying it afterwards leads LoadBanner to
    // its missing-id message.
    MaxHelper::bannerId.clear();
    MaxHelper::LoadBanner();
    EXPECT_TRUE(log.Contains("MAX Banner Id is NULL or EMPTY"));
}

// ---------------------------------------------------------------- in-game surfaces

TEST_F(Adapters, InGameSurfacesRemoveThemselvesAndTheToggleRaisesItsValue) {
    auto* level = GameObject::Create("Billboard");
    level->AddComponent<AdvertyGO>();
    RunFrames(1);
    EXPECT_EQ(GameObject::Find("Billboard"), nullptr);

    std::vector<bool> seen;
    auto hideChanged = AdvertyHelper::OnHideAdInGameChanged.Add([&](bool v) { seen.push_back(v); });
    auto* go = GameObject::Create("Adverty");
    // Built inactive so that the toggle is assigned before the helper wakes; SetActive(true) then
    // starts it fully wired.
    go->SetActive(false);
    auto* toggle = go->AddComponent<Toggle>();
    auto* helper = go->AddComponent<AdvertyHelper>();
    helper->hideAdInGameToggle = toggle;
    go->SetActive(true);
    toggle->isOn(true);
    // The first false is raised before the toggle is switched, and the true by switching it.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(AdvertyHelper::IsHideAdInGame);

    auto* second = GameObject::Create("Adverty2")->AddComponent<AdvertyHelper>();
    RunFrames(1);
    // A later helper does not take over from the first.
    EXPECT_EQ(AdvertyHelper::instance(), helper);
    (void)second;
}

TEST_F(Adapters, ManagerTemplateCarriesTheAdaptersAndTheToast) {
    // The fixture's manager has to go first, or CheckInstance would find it and build nothing.
    // Install comes before CheckInstance so that the new manager gets the adapters.
    Destroy(manager);
    RunFrames(1);
    AdsNetworks::Install();
    AdsManager::CheckInstance();
    ASSERT_NE(AdsManager::instance(), nullptr);
    EXPECT_NE(MaxHelper::instance(), nullptr);
    EXPECT_EQ(AdsManager::Network(AdMediation::MAX), &MaxHelper::Entry());
}

}  // namespace
}  // namespace wy::test
