/*
 * These tests take the AdMob adapter through start-up, loading, showing, closing and reloading
 * against the simulated client. Most of the adapter's interface is static and works through one
 * live instance, so tests call the class directly and wait on its readiness checks. Answers to the
 * caller, status events and counters are compared separately, because one show can report
 * different things to each of them. The usual order is StartAdmob, an Init call when loading was
 * left out, a wait for readiness, then the show.
 */
#include <gtest/gtest.h>

#include "NetworksHarness.h"
#include "ads/networks/AdmobAppOpen.h"
#include "ads/networks/AdmobBannerInterstitial.h"
#include "ads/networks/AdmobBannerRectangle.h"

namespace wy::test {
namespace {

class AdmobHelperTest : public NetworksHarness {
  protected:
    // The adapter on its own object, started through the manager's start-up path.
    AdmobHelper* StartAdmob(bool load = true) {
        StartServices();
        // With load set to false the ad formats stay uninitialised, so a test can start the one it
        // needs and keep other loads out of its counts.
        auto* helper = GameObject::Create("AdmobHelper")->AddComponent<AdmobHelper>();
        RunFrames(1);
        manager->StartRoutine(AdmobHelper::DOInit([this] { ++initDone; }, load));
        // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(RunUntil([] { return AdmobHelper::IsInit; }, 2));
        return helper;
    }
    int initDone = 0;
};

TEST_F(AdmobHelperTest, RewardedVideoWatchedToTheRewardPausesPaysAndReloads) {
    AdmobHelper* helper = StartAdmob();
    ASSERT_NE(helper, nullptr);
    ASSERT_TRUE(RunUntil([] { return AdmobHelper::RewardIsReady(); }, 2));
    RunFor(3.1);  // the start-up wait has ended, so its completion has run twice
    EXPECT_EQ(initDone, 2);

    AdmobHelper::ShowVideoRewarded(Recorder(), "Repair", "car_1");
    // Checked before any frame runs: the caller is told Show during the call itself, ahead of the
    // moment when the ad opens and the game stops.
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Reward"}));
    ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 0; }, 2));
    const double pausedAt = Time::realtimeSinceStartup();
    ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 1; }, 10));
    // The watch time passes in real frames while the game stands still.
    EXPECT_NEAR(Time::realtimeSinceStartup() - pausedAt, 5.0, 0.1);
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Reward", "ShowSuccess Reward"}));
    EXPECT_EQ(AdsBase<AdmobHelper>::rewardPlacementName, "Repair");
    EXPECT_EQ(AdmobHelper::StatusReward(), AdEvent::LoadRequest);  // a fresh ad after close
    EXPECT_EQ(CountStatus("Reward Close"), 1u);
    // A rewarded video adds to the reward counter alone; the interstitial counter stays as it was.
    EXPECT_EQ(Counters::Get("ads.reward_shown"), 1);
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 0);
    // Paid in micros, reported in currency units.
    EXPECT_DOUBLE_EQ(AdsManager::revenue, 0.03);
    EXPECT_EQ(AdsManager::currency, "USD");
    ASSERT_TRUE(RunUntil([] { return AdmobHelper::RewardIsReady(); }, 2));
}

TEST_F(AdmobHelperTest, RewardedVideoClosedEarlyAnswersShowOnceAtClose) {
    // A reward rate of 0 makes the viewer leave without earning the reward. It is set before the
    // services are built from config.
    config.admob.rewardRate = 0;
    StartAdmob();
    ASSERT_TRUE(RunUntil([] { return AdmobHelper::RewardIsReady(); }, 2));
    AdmobHelper::ShowVideoRewarded(Recorder(), "default", "default");
    ASSERT_TRUE(RunUntil(
        [] {
            // The reload follows the close so closely that a check between frames may already find
            // LoadRequest, so both are accepted as the end of the show.
            return AdmobHelper::StatusReward() == AdEvent::Close ||
                   AdmobHelper::StatusReward() == AdEvent::LoadRequest;
        },
        10));
    // Without the reward the close repeats Show to the caller. Code that pays out must wait for
    // ShowSuccess and not count answers.
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Reward", "Show Reward"}));
    EXPECT_EQ(CountStatus("Reward ShowSuccess"), 0u);
    EXPECT_EQ(Counters::Get("ads.reward_shown"), 0);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdmobHelperTest, AnAdGoneBeforeItOpensEndsTheShowAndResumesTheGame) {
    StartAdmob();
    ASSERT_TRUE(
        RunUntil([] { return AdmobHelper::RewardIsReady() && AdmobHelper::InterIsReady(); }, 2));
    AdmobHelper::ShowVideoRewarded(Recorder(), "default", "default");
    // Drops the adapter's ad between the accepted show request and its opening. The show must then
    // end with ShowFailed, since no close event can come from an ad that is gone.
    AdmobHelper::rewardedAd.reset();
    RunFor(1);
    AdmobHelper::ShowInterstitial(Recorder(), "default", "default");
    AdmobHelper::interstitialAd.reset();
    RunFor(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Reward", "ShowFailed Reward", "Show Inter",
                                                 "ShowFailed Inter"}));
    // A show that failed must not leave the game stopped.
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdmobHelperTest, AReloadDuringAShowLeavesTheAdOnScreenAlone) {
    // Loading is left out so that the cases below initialise their own format in turn.
    AdmobHelper* helper = StartAdmob(false);
    // Init, readiness and show are static and fit plain function pointers. Reload is an instance
    // method, so it is a member pointer and is called on the helper.
    struct Case {
        const char* close;
        void (*init)();
        bool (*ready)();
        void (*show)(AdCallback, const std::string&, const std::string&);
        void (AdmobHelper::*reload)();
    };
    const std::vector<Case> cases{
        {"Reward Close", &AdmobHelper::InitReward, &AdmobHelper::RewardIsReady,
         &AdmobHelper::ShowVideoRewarded, &AdmobHelper::RewardLoad},
        {"Inter Close", &AdmobHelper::InitInter, &AdmobHelper::InterIsReady,
         &AdmobHelper::ShowInterstitial, &AdmobHelper::InterLoad},
        {"InterReward Close", &AdmobHelper::InitRewardInter, &AdmobHelper::RewardInterIsReady,
         &AdmobHelper::ShowRewardedInterstitial, &AdmobHelper::RewardInterLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        c.init();
        ASSERT_TRUE(RunUntil(c.ready, 2));
        c.show(Recorder(), "default", "default");
        // The stopped clock shows that the ad has opened. One second later it still has about 4 of
        // its 5 s to run, so the reload falls in the middle of the show.
        ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 0; }, 2));
        RunFor(1);
        (helper->*c.reload)();  // as a delayed retry firing while the ad is up would
        // If the reload replaced the ad on screen, its close event would be lost and the game
        // would stay stopped. Exactly one close also rules out a doubled one.
        ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 1; }, 10));
        EXPECT_EQ(CountStatus(c.close), 1u);
    }
}

TEST_F(AdmobHelperTest, InterstitialImpressionCountsAndClosesBackToPlay) {
    StartAdmob();
    ASSERT_TRUE(RunUntil([] { return AdmobHelper::InterIsReady(); }, 2));
    AdmobHelper::ShowInterstitial(Recorder(), "ShowInterComplete", "default");
    // Waits for the close status because the caller is not told about it: the answers end with
    // ShowSuccess.
    ASSERT_TRUE(RunUntil([this] { return CountStatus("Inter Close") == 1; }, 10));
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Inter", "ShowSuccess Inter"}));
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 1);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_DOUBLE_EQ(AdsManager::revenue, 0.015);
}

TEST_F(AdmobHelperTest, ShowWithoutAnAdAnswersByConnectivityAndStartsALoad) {
    struct Case {
        sdk::Internet internet;
        std::string reward, inter;
    };
    // The two formats answer differently for the same cause: a rewarded video gives a Show event,
    // such as ShowNotAvailable, and an interstitial a Load event, such as LoadNotAvaiable. Callers
    // have to handle both kinds.
    for (const Case& c :
         {Case{sdk::Internet::None, "ShowNoInternet Reward", "LoadNoInternet Inter"},
          Case{sdk::Internet::Wifi, "ShowNotAvailable Reward", "LoadNotAvaiable Inter"}}) {
        SCOPED_TRACE(sdk::Name(c.internet));
        // Initialisation is class-wide, so without this reset the second pass would find IsInit
        // still true and would not wait for the new services to start.
        AdmobHelper::classState.Reset();
        services.reset();
        config.internet = c.internet;
        config.admob.fillRate = 0;
        StartAdmob(false);
        answers.clear();
        statuses.clear();
        AdmobHelper::ShowVideoRewarded(Recorder(), "default", "default");
        AdmobHelper::ShowInterstitial(Recorder(), "default", "default");
        EXPECT_EQ(answers, (std::vector<std::string>{c.reward, c.inter}));
        // Read before a frame runs, so the new load is still pending here and its refusal cannot
        // have changed the status yet.
        EXPECT_EQ(AdmobHelper::StatusReward(), AdEvent::LoadRequest);
        EXPECT_EQ(AdmobHelper::StatusInter(), AdEvent::LoadRequest);
        RunFrames(2);
    }
}

TEST_F(AdmobHelperTest, FailedLoadsReloadAfterGrowingDelaysUpToTheMaximum) {
    config.admob.fillRate = 0;
    // With no latency a refusal comes at once, so the gaps between requests are the retry delays
    // themselves.
    config.admob.latencyS = 0;
    StartAdmob(false);
    std::vector<double> interLoads, rewardInterLoads;
    auto token = AdsManager::OnStateChanged.Add(
        [&](AdType t, AdEvent e, const std::string&, const std::string&) {
            if (e != AdEvent::LoadRequest) return;
            if (t == AdType::Inter) interLoads.push_back(Time::time());
            if (t == AdType::InterReward) rewardInterLoads.push_back(Time::time());
        });
    AdmobHelper::InitInter();
    AdmobHelper::InitRewardInter();
    // The retries add up to 5 + 10 + 15 = 30 s and 15 + 30 + 45 = 90 s, so 150 s also shows that
    // nothing follows the third one.
    RunFor(150);
    token.Disconnect();
    // Turns request times into the gaps between them. Adding 0.5 before the cast rounds to the
    // nearest second, which absorbs the length of a frame.
    auto gaps = [](const std::vector<double>& at) {
        std::vector<int> out;
        for (size_t i = 1; i < at.size(); ++i)
            out.push_back(static_cast<int>(at[i] - at[i - 1] + 0.5));
        return out;
    };
    EXPECT_EQ(gaps(interLoads), (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(gaps(rewardInterLoads), (std::vector<int>{15, 30, 45}));
    // The first load and its three retries all fail, which makes four error events.
    EXPECT_EQ(CountSent("ad_error_inter_loadnotavaiable"), 4u);
    const Sent* error = Find("ad_error_inter_loadnotavaiable");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Param("errorDescription"), "No fill.");
    EXPECT_EQ(error->Param("ad_unit_id"),
              sdk::admob::AdmobClient::TestUnitId(sdk::admob::Format::Interstitial,
                                                  sdk::admob::DevicePlatform::Android));
}

TEST_F(AdmobHelperTest, RewardedInterstitialRewardAndEarlyClose) {
    StartAdmob(false);
    AdmobHelper::InitRewardInter();
    ASSERT_TRUE(RunUntil([] { return AdmobHelper::RewardInterIsReady(); }, 2));
    AdmobHelper::ShowRewardedInterstitial(Recorder(), "Triple", "default");
    ASSERT_TRUE(RunUntil([this] { return CountStatus("InterReward Close") == 1; }, 10));
    // Callers treat it as a rewarded video; the close finds no callback.
    EXPECT_EQ(answers, (std::vector<std::string>{"ShowSuccess Reward"}));
    EXPECT_EQ(Counters::Get("ads.reward_shown"), 1);

    services->Admob().SetConfig([&] {
        auto c = services->Admob().Config();
        c.rewardRate = 0;
        return c;
    }());
    // No load is requested here: the adapter fetches the next ad by itself after the close.
    ASSERT_TRUE(RunUntil([] { return AdmobHelper::RewardInterIsReady(); }, 2));
    answers.clear();
    AdmobHelper::ShowRewardedInterstitial(Recorder(), "Triple", "default");
    // Waits for the second close, because the status list still holds the one from the first show.
    ASSERT_TRUE(RunUntil([this] { return CountStatus("InterReward Close") == 2; }, 10));
    // An early close gives this format the answer Close with its own type, where an earned reward
    // is reported under the type Reward.
    EXPECT_EQ(answers, (std::vector<std::string>{"Close InterReward"}));
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdmobHelperTest, StartUpWhenAlreadyRunningLoadsAndAnswersOnce) {
    StartAdmob(false);
    // Lets the first start-up finish its 3 s wait, so its late completion cannot add to the count
    // after it is set to 0.
    RunFor(3.1);
    EXPECT_FALSE(AdmobHelper::IsInitInter);
    initDone = 0;
    manager->StartRoutine(AdmobHelper::DOInit([this] { ++initDone; }, true));
    // The adapter is already initialised, so completion runs inside StartRoutine and the two
    // formats start their loads. The further 4 s outlast the start-up wait and show that no second
    // completion follows.
    EXPECT_EQ(initDone, 1);
    EXPECT_TRUE(AdmobHelper::IsInitInter);
    EXPECT_TRUE(AdmobHelper::IsInitReward);
    RunFor(4);
    EXPECT_EQ(initDone, 1);
    EXPECT_EQ(log.Count("ADMOB Initialize: DONE admob-sim: Ready, mediation-sim: Ready"), 0u);
}

TEST_F(AdmobHelperTest, BannerRetriesOnceARunAndNeverForNoAdsPlayers) {
    settings->ADMOB_Android.bannerUnitId = "ca-app-pub-1234567890123456/1234567890";
    config.admob.fillRate = 0;
    StartAdmob(false);
    AdmobHelper::InitBanner();
    RunFor(5);
    // The first request is refused and one retry follows within 5 s. Another 30 s bring no more,
    // and tryLoadBanner stays set as the mark that the retry has been spent.
    EXPECT_EQ(CountStatus("Banner LoadRequest"), 2u);
    EXPECT_EQ(CountStatus("Banner LoadNotAvaiable"), 2u);
    RunFor(30);
    EXPECT_EQ(CountStatus("Banner LoadRequest"), 2u);
    EXPECT_TRUE(AdmobHelper::tryLoadBanner);

    // Clears the earlier banner, so a null view after the next InitBanner means that none was
    // created for the VIP player.
    AdmobHelper::DestroyBanner();
    auto vip = std::make_shared<AdsUserData>();
    vip->_isVip = true;
    AdsData::Bind({[vip] { return vip; }, nullptr, nullptr});
    AdmobHelper::InitBanner();
    EXPECT_EQ(AdmobHelper::bannerView, nullptr);
    // The fixture drops the user data in SetUp but not in TearDown, so the test releases its own
    // binding here.
    AdsData::Unbind();
}

TEST_F(AdmobHelperTest, MissingComponentsAnswerInsteadOfLeavingTheCallerWaiting) {
    // The helper is created bare, without the panel and app-open components that these two calls
    // need.
    StartAdmob(false);
    AdmobHelper::ShowBannerInterstitial(Recorder(), "default", "default", 10);
    manager->StartRoutine(AdmobHelper::ShowAppOpen(Recorder(), "app_open", "default"));
    // Both answers are there without a frame having run, so a caller waiting on its callback is
    // released at once.
    EXPECT_EQ(answers,
              (std::vector<std::string>{"ShowNotAvailable InterBanner", "Exception AppOpen"}));
    EXPECT_TRUE(log.Contains("instance.admobBannerInterstitial NULL"));
    EXPECT_TRUE(log.Contains("instance.admobAppOpen NULL"));
}

// No services and no helper are created, so the static calls find no instance. They still answer
// with the type that was asked for and log one message per call.
TEST_F(AdmobHelperTest, NoAdapterAnswersNotAvailable) {
    AdmobHelper::ShowVideoRewarded(Recorder(), "default", "default");
    AdmobHelper::ShowInterstitial(Recorder(), "default", "default");
    AdmobHelper::ShowRewardedInterstitial(Recorder(), "default", "default");
    EXPECT_EQ(answers,
              (std::vector<std::string>{"ShowNotAvailable Reward", "ShowNotAvailable Inter",
                                        "ShowNotAvailable InterReward"}));
    EXPECT_EQ(log.Count(AdmobHelper::TAG + "instance NULL"), 3u);
}

}  // namespace
}  // namespace wy::test
