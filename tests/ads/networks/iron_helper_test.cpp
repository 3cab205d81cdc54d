/*
 * Runs IronHelper against the simulated ad services and checks what its callers, the status events
 * and the analytics see. The usual path is StartIron, which brings up the services, the adapter
 * component and Init in that order and waits until both full-screen ads are loaded; a test then
 * asks for a show and lets frames run. Answers to the caller collect in answers, status changes in
 * statuses, and sent events are read back through Find and CountSent. Tests that need an empty
 * network or no key repeat the start-up by hand. The last test puts AdsManager in front of this
 * adapter and AdmobHelper.
 */
#include <gtest/gtest.h>

#include "NetworksHarness.h"

namespace wy::test {
namespace {

class IronHelperTest : public NetworksHarness {
  protected:
    // Settings such as useBanner have to be set before this call, because Init runs inside it. The
    // ASSERT at its end leaves only this function: after a timeout the test body still goes on,
    // and its own checks fail as well.
    void StartIron() {
        // The blanks around the key put every test that starts this way through the trimming.
        settings->ironAndroidAppKey = "  85460dcd  ";
        StartServices();
        GameObject::Create("IronHelper")->AddComponent<IronHelper>();
        RunFrames(1);
        IronHelper::Init(false);
        ASSERT_TRUE(
            RunUntil([] { return IronHelper::InterIsReady() && IronHelper::RewardIsReady(); }, 3));
    }
};

TEST_F(IronHelperTest, StartsWithTheTrimmedKeyAndReportsFirstLoadTimesOnce) {
    StartIron();
    EXPECT_EQ(IronHelper::appKey, "85460dcd");
    EXPECT_TRUE(IronHelper::IsInitInter);
    EXPECT_TRUE(IronHelper::IsInitReward);
    EXPECT_EQ(IronHelper::StatusInter(), AdEvent::LoadAvaiable);
    ASSERT_EQ(CountSent("ad_Inter_IRONloadtime"), 1u);
    EXPECT_EQ(Find("ad_Inter_IRONloadtime")->Param("seconds"), "0.5");
    EXPECT_EQ(CountSent("ad_load_reward"), 1u);
    ASSERT_NE(Find("ad_Inter_ready"), nullptr);
    EXPECT_EQ(Find("ad_Inter_ready")->Param("ad_network"), "ironSource");

    IronHelper::ShowInterstitial(Recorder(), "ShowInterComplete", "default");
    ASSERT_TRUE(RunUntil([this] { return CountStatus("Inter Close") == 1; }, 10));
    // Waiting for readiness after the close makes sure a second load has finished; without it the
    // unchanged count below would prove nothing.
    ASSERT_TRUE(RunUntil([] { return IronHelper::InterIsReady(); }, 3));
    EXPECT_EQ(CountSent("ad_Inter_IRONloadtime"), 1u);  // later ready reports send nothing
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Inter", "ShowSuccess Inter"}));
    EXPECT_EQ(CountSent("ad_Inter_open"), 1u);
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 1);
    EXPECT_DOUBLE_EQ(AdsManager::revenue, 0.012);
    EXPECT_EQ(AdsManager::country, "US");
}

TEST_F(IronHelperTest, RewardedVideoPausesRewardsAndCounts) {
    StartIron();
    IronHelper::ShowVideoRewarded(Recorder(), "Triple", "coins");
    ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 0; }, 2));
    // Measured in real time because game time stands still at scale 0.
    const double pausedAt = Time::realtimeSinceStartup();
    ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 1; }, 10));
    EXPECT_NEAR(Time::realtimeSinceStartup() - pausedAt, 5.0, 0.1);
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Reward", "ShowSuccess Reward"}));
    EXPECT_EQ(Counters::Get("ads.reward_shown"), 1);
    EXPECT_DOUBLE_EQ(AdsManager::revenue, 0.025);
}

TEST_F(IronHelperTest, ShowFailuresReachTheCallerAsTheNetworkSaysWhy) {
    StartIron();
    services->SetInternet(sdk::Internet::None);  // the loaded ads cannot be shown offline
    IronHelper::ShowVideoRewarded(Recorder(), "default", "default");
    IronHelper::ShowInterstitial(Recorder(), "default", "default");
    RunFor(2);
    // The two requests overlap: both get their Show before either fails. The reward hears
    // ShowNoInternet and then ShowFailed, the interstitial ShowFailed alone.
    EXPECT_EQ(answers,
              (std::vector<std::string>{"Show Reward", "Show Inter", "ShowNoInternet Reward",
                                        "ShowFailed Reward", "ShowFailed Inter"}));
    const Sent* error = Find("ad_error_reward_showfailed");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Param("errorCode"), "520");
    EXPECT_EQ(Time::timeScale(), 1);

    answers.clear();
    IronHelper::ShowVideoRewarded(Recorder(), "default", "default");
    IronHelper::ShowInterstitial(Recorder(), "default", "default");
    // No frame runs between these requests and the check, so the refusals come inside the calls,
    // and without a Show before them.
    EXPECT_EQ(answers, (std::vector<std::string>{"ShowNoInternet Reward", "ShowNoInternet Inter"}));
}

TEST_F(IronHelperTest, LoadFailuresReportTheErrorAndReload) {
    // StartIron cannot serve here: it waits for both ads to be ready, which a fill rate of 0 never
    // brings.
    config.ironsource.fillRate = 0;
    settings->ironAndroidAppKey = "key";
    StartServices();
    GameObject::Create("IronHelper")->AddComponent<IronHelper>();
    RunFrames(1);
    IronHelper::Init(false);
    RunFor(3);
    const Sent* error = Find("ad_error_inter_loadnotavaiable");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Param("errorCode"), "509");
    // A reload is counted when it is scheduled, so at 3 seconds the count is 1 while the first
    // wait of 5 seconds still runs. The next 60 seconds cover the waits of 5, 10 and 15, and the
    // count stays at 3.
    EXPECT_EQ(IronHelper::interReloadCount, 1);
    RunFor(60);
    EXPECT_EQ(IronHelper::interReloadCount, 3);
    EXPECT_EQ(IronHelper::StatusInter(), AdEvent::LoadNotAvaiable);
}

TEST_F(IronHelperTest, BannerPositionsAndNoAdsPlayers) {
    settings->useBanner = AdMediation::IRON;
    settings->bannerPosition = BannerPos::Center;
    StartIron();
    EXPECT_TRUE(IronHelper::BannerIsInit);
    RunFor(2);
    EXPECT_EQ(IronHelper::StatusBanner(), AdEvent::LoadRequest);  // nowhere to put it
    EXPECT_FALSE(services->IronSource().IsBannerLoaded());

    settings->bannerPosition = BannerPos::TopCenter;
    // The new position takes effect through LoadBanner alone, with no second InitBanner.
    IronHelper::LoadBanner();
    ASSERT_TRUE(RunUntil([] { return IronHelper::StatusBanner() == AdEvent::LoadAvaiable; }, 2));
    EXPECT_EQ(services->IronSource().BannerPositionNow(), sdk::ironsource::BannerPosition::Top);

    // BannerIsInit has to be false before the player without ads is bound, or the check after
    // InitBanner could not show that the init was refused.
    IronHelper::DestroyBanner();
    EXPECT_FALSE(IronHelper::BannerIsInit);
    auto vip = std::make_shared<AdsUserData>();
    vip->_isRemovedAds = true;
    AdsData::Bind({[vip] { return vip; }, nullptr, nullptr});
    // Drops the LoadRequest entries of the earlier loads, which would spoil the count of zero
    // below.
    statuses.clear();
    IronHelper::InitBanner();
    RunFor(2);
    EXPECT_FALSE(IronHelper::BannerIsInit);
    EXPECT_EQ(CountStatus("Banner LoadRequest"), 0u);
    AdsData::Unbind();
}

TEST_F(IronHelperTest, TheBannerFollowsTheShowRequestAndTheClientHearsThePause) {
    settings->useBanner = AdMediation::IRON;
    // Hidden before it has loaded: it stays hidden when it arrives; shown again on request.
    AdsManager::HideBanner();
    StartIron();
    ASSERT_TRUE(RunUntil([] { return IronHelper::StatusBanner() == AdEvent::LoadAvaiable; }, 2));
    RunFrames(1);
    EXPECT_TRUE(services->IronSource().IsBannerLoaded());
    EXPECT_FALSE(services->IronSource().IsBannerVisible());
    AdsManager::ShowBanner();
    EXPECT_TRUE(services->IronSource().IsBannerVisible());

    // The manager passes the application's pause on to the client, both ways.
    Engine::SendApplicationPause(true);
    EXPECT_TRUE(services->IronSource().IsApplicationPaused());
    Engine::SendApplicationPause(false);
    EXPECT_FALSE(services->IronSource().IsApplicationPaused());
}

// Two stages of missing set-up. Without a component Init logs the missing instance; with one but
// no key it sends ad_init_exception, and a show is answered inside the call with no Show first.
TEST_F(IronHelperTest, InitWithoutAdapterOrKey) {
    IronHelper::Init(false);
    EXPECT_TRUE(log.Contains(IronHelper::TAG + "instance NULL"));

    StartServices();  // no app key configured
    GameObject::Create("IronHelper")->AddComponent<IronHelper>();
    RunFrames(1);
    IronHelper::Init(false);
    RunFor(2);
    ASSERT_NE(Find("ad_init_exception"), nullptr);
    EXPECT_EQ(Find("ad_init_exception")->Param("mediation"), "IRON");
    IronHelper::ShowInterstitial(Recorder(), "default", "default");
    EXPECT_EQ(answers, (std::vector<std::string>{"ShowNotAvailable Inter"}));
}

}  // namespace
}  // namespace wy::test

namespace wy::test {
namespace {

// The policy in front of both real adapters.
TEST_F(IronHelperTest, ManagerFallsBackFromIronToAdmobAndCountsOnce) {
    config.ironsource.fillRate = 0;
    settings->ironAndroidAppKey = "key";
    settings->adsNetWork = {AdMediation::IRON, AdMediation::ADMOB};
    auto user = std::make_shared<AdsUserData>();
    // The manager holds interstitials back until enough levels are complete, so the player needs
    // some behind them.
    user->totalComplete = 3;
    auto cfg = std::make_shared<AdsGameConfig>();
    cfg->adUseBackup = true;
    AdsData::Bind({[user] { return user; }, [cfg] { return cfg; }, [] {}});
    StartServices();
    IronHelper::Create(nullptr);
    AdmobHelper::Create(nullptr);
    RunFrames(1);
    // The networks as the manager's start-up starts them with backups on.
    IronHelper::Init(false);
    manager->StartRoutine(AdmobHelper::DOInit(nullptr, false));
    RunFor(2);
    AdsManager::IsInit = true;
    AdmobHelper::InitInter();  // the backup is started by the first failure; make it ready now
    ASSERT_TRUE(RunUntil([] { return AdmobHelper::InterIsReady(); }, 3));
    // With IRON empty, the ad shown below can only come from ADMOB.
    EXPECT_FALSE(IronHelper::InterIsReady());

    AdsManager::ShowInterstitial(Recorder(), "ShowInterComplete", "default", false);
    ASSERT_TRUE(RunUntil([this] { return answers.size() == 2; }, 10));
    EXPECT_EQ(answers, (std::vector<std::string>{"Show Inter", "ShowSuccess Inter"}));
    EXPECT_EQ(CountSent("ad_Inter_iron_admob_inter"), 1u);
    // Gives the ad time to close; a second count or a pause left on would show in the next checks.
    RunFor(6);
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 1);
    EXPECT_EQ(user->adInterstitial(), 1);
    EXPECT_EQ(Time::timeScale(), 1);

    // Right after the close the pacing refuses the next one, and the game goes on at once.
    answers.clear();
    AdsManager::ShowInterstitial(Recorder(), "ShowInterComplete", "default", false);
    EXPECT_EQ(answers, (std::vector<std::string>{"ShowNotTime Inter"}));
    AdsData::Unbind();
}

}  // namespace
}  // namespace wy::test
