/*
 * Drives the simulated ad client through initialisation, loading, showing and closing of
 * interstitials, rewarded videos and banners. The fixture connects the client's signals to a
 * recorder, and frames move the shared scheduler on, so each test compares one ordered list of
 * time-stamped callbacks. Calls only start an operation; its outcome arrives in a later frame on
 * the worker thread. The order of calls matters: a load needs a completed initialisation, and a
 * show needs a loaded ad.
 */
#include <gtest/gtest.h>

#include "SdkTestUtil.h"
#include "platform/sdk/IronSourceClient.h"

namespace wy::sdk::ironsource {
namespace {

using Events = std::vector<std::string>;

// The scheduler is declared first because the recorder and the frame driver are built from it, and
// it is destroyed after them.
class IronSourceClientTest : public ::testing::Test {
  protected:
    SdkScheduler scheduler;
    test::Recorder rec{scheduler};
    test::Frames frames{scheduler};

    // The handlers capture the fixture and not the client, so one set of text formats serves each
    // test. Banner signals and InitFailed are left to the tests that need them.
    void Subscribe(IronSourceClient& c) {
        c.InitCompleted.Connect([this] { rec.Add("init"); });
        c.InterstitialReady.Connect(
            [this](const AdInfo& i) { rec.Add("inter ready " + i.adNetwork); });
        c.InterstitialLoadFailed.Connect(
            [this](const IronError& e) { rec.Add("inter load failed " + e.ToString()); });
        c.InterstitialOpened.Connect([this](const AdInfo&) { rec.Add("inter opened"); });
        c.InterstitialShowSucceeded.Connect([this](const AdInfo&) { rec.Add("inter shown"); });
        c.InterstitialShowFailed.Connect([this](const IronError& e, const AdInfo&) {
            rec.Add(fmt::format("inter show failed {}", e.code));
        });
        c.InterstitialClosed.Connect([this](const AdInfo&) { rec.Add("inter closed"); });
        c.RewardedVideoAvailable.Connect([this](const AdInfo&) { rec.Add("reward available"); });
        c.RewardedVideoReady.Connect([this](const AdInfo&) { rec.Add("reward ready"); });
        c.RewardedVideoLoadFailed.Connect(
            [this](const IronError& e) { rec.Add(fmt::format("reward load failed {}", e.code)); });
        c.RewardedVideoOpened.Connect([this](const AdInfo&) { rec.Add("reward opened"); });
        c.RewardedVideoRewarded.Connect([this](const Placement& p, const AdInfo&) {
            rec.Add(fmt::format("rewarded {} {} {}", p.name, p.rewardAmount, p.rewardName));
        });
        c.RewardedVideoShowFailed.Connect([this](const IronError& e, const AdInfo&) {
            rec.Add(fmt::format("reward show failed {}", e.code));
        });
        c.RewardedVideoClosed.Connect([this](const AdInfo&) { rec.Add("reward closed"); });
        // Both revenue fields are optional and are dereferenced here without a check, so an
        // impression must carry them. Three decimals keep the expected text stable.
        c.ImpressionDataReady.Connect([this](const ImpressionData& d) {
            rec.Add(fmt::format("impression {} {} {} {:.3f} {:.3f}", d.adNetwork, d.adUnit,
                                d.country, *d.revenue, *d.lifetimeRevenue));
        });
    }
};

TEST_F(IronSourceClientTest, InterstitialAndRewardedRunTheirWholeCourse) {
    SimConfig cfg;
    cfg.watchS = 2.0;
    IronSourceClient c(scheduler, cfg);
    Subscribe(c);
    // A load before Init is answered with error 508 in the first frame. It is not kept and retried
    // once initialisation completes.
    c.LoadInterstitial();  // before initialisation
    // The blanks around the key do not stop the initialisation, which completes at 0.25.
    c.Init(" app-key ", {AdUnit::RewardedVideo, AdUnit::Interstitial});
    frames.RunTo(0.25);
    EXPECT_EQ(
        rec.Events(),
        (Events{"0.01 inter load failed 508 : Init not completed for this ad unit", "0.25 init"}));
    EXPECT_TRUE(c.IsInitialized());

    rec.Clear();
    c.LoadInterstitial();
    c.LoadRewardedVideo();
    // Loading starts at 0.25 and takes 0.5 s. At 0.74 nothing is ready, and one more frame reaches
    // 0.75.
    frames.Run(0.49);
    EXPECT_FALSE(c.IsInterstitialReady());
    frames.Run(0.01);
    EXPECT_TRUE(c.IsInterstitialReady());
    EXPECT_TRUE(c.IsRewardedVideoAvailable());
    c.ShowInterstitial("Main_Menu");
    // Showing uses up the loaded ad at once, before the opened callback has run, so it cannot be
    // shown twice.
    EXPECT_FALSE(c.IsInterstitialReady());
    frames.Run(2.5);
    c.ShowRewardedVideo("Repair");
    frames.Run(2.5);
    // Watching lasts 2 s from the show call, so the interstitial shown at 0.75 closes at 2.75 and
    // the video shown at 3.25 closes at 5.25. The reward comes before the close. Lifetime revenue
    // adds up across ad types: 0.012 + 0.025 = 0.037.
    EXPECT_EQ(rec.Events(), (Events{"0.75 inter ready ironSource", "0.75 reward available",
                                    "0.75 reward ready", "0.76 inter opened", "0.76 inter shown",
                                    "0.76 impression ironSource interstitial US 0.012 0.012",
                                    "2.75 inter closed", "3.26 reward opened",
                                    "3.26 impression ironSource rewarded_video US 0.025 0.037",
                                    "5.25 rewarded Repair 1 Virtual Item", "5.25 reward closed"}));
    EXPECT_FALSE(rec.AnyOnMainThread());
}

TEST_F(IronSourceClientTest, FailuresCarryTheirCodes) {
    SimConfig cfg;
    cfg.fillRate = 0.0;
    IronSourceClient c(scheduler, cfg);
    Subscribe(c);
    c.Init("key", {AdUnit::RewardedVideo, AdUnit::Interstitial});
    frames.Run(0.5);
    rec.Clear();
    // With a fill rate of 0 this load finds no ad. It is not requested again once the rate is back
    // at 1, which is why the later show has nothing to play.
    c.LoadRewardedVideo();
    frames.Run(1);
    cfg.fillRate = 1.0;
    cfg.internet = Internet::None;
    c.SetConfig(cfg);
    c.LoadInterstitial();
    frames.Run(1);
    cfg.internet = Internet::Wifi;
    c.SetConfig(cfg);
    c.LoadInterstitial();
    frames.Run(1);
    // Drops the load results so that the comparison below holds only the two shows, both made at
    // 3.50 and answered one frame later.
    rec.Clear();
    cfg.internet = Internet::None;  // loaded, then the connection drops
    c.SetConfig(cfg);
    // A loaded ad does not help without a connection: this gives 520, whereas the video that never
    // loaded gives 509.
    c.ShowInterstitial();
    c.ShowRewardedVideo();  // nothing loaded
    frames.Run(0.1);
    EXPECT_EQ(rec.Events(), (Events{"3.51 inter show failed 520", "3.51 reward show failed 509"}));
}

TEST_F(IronSourceClientTest, BannerLoadsAtItsEdgeAndPaysOnDisplay) {
    IronSourceClient c(scheduler, SimConfig{});
    Subscribe(c);
    c.BannerLoaded.Connect([this](const AdInfo&) { rec.Add("banner loaded"); });
    c.BannerLoadFailed.Connect(
        [this](const IronError& e) { rec.Add(fmt::format("banner failed {}", e.code)); });
    c.Init("key", {AdUnit::Banner});
    frames.Run(0.5);
    rec.Clear();
    // Requested at 0.50 and loaded at 1.00. The banner is visible without a call to DisplayBanner,
    // so its impression is counted at the moment of loading.
    c.LoadBanner(BannerSize::Smart, BannerPosition::Top);
    frames.Run(1);
    EXPECT_EQ(c.BannerPositionNow(), BannerPosition::Top);
    EXPECT_TRUE(c.IsBannerVisible());
    c.BannerScreenPresented.Connect([this](const AdInfo&) { rec.Add("banner presented"); });
    c.SimulateBannerClick();
    // Lets the callback of the first tap arrive before the banner is hidden. The second tap then
    // must add no "banner presented" line.
    frames.Run(0.01);
    c.HideBanner();
    c.SimulateBannerClick();  // hidden: nothing to tap
    EXPECT_FALSE(c.IsBannerVisible());
    c.DisplayBanner();  // one impression per load
    c.DestroyBanner();
    frames.Run(1);
    EXPECT_FALSE(c.IsBannerLoaded());
    EXPECT_EQ(rec.Events(),
              (Events{"1.00 banner loaded", "1.00 impression ironSource banner US 0.001 0.001",
                      "1.51 banner presented"}));
}

TEST_F(IronSourceClientTest, AnEmptyAppKeyFailsTheInitialisation) {
    IronSourceClient c(scheduler, SimConfig{});
    c.InitFailed.Connect([this](const IronError& e) { rec.Add(e.ToString()); });
    // A key made only of blanks counts as empty. The error arrives in the first frame, and five
    // seconds later the client is still not initialised.
    c.Init("   ", {AdUnit::Interstitial});
    frames.Run(5);
    EXPECT_EQ(rec.Events(), (Events{"0.01 508 : Init failed: empty app key"}));
    EXPECT_FALSE(c.IsInitialized());
    // The advertiser identifier does not depend on a successful initialisation.
    EXPECT_EQ(c.AdvertiserId().size(), 32u);
}

}  // namespace
}  // namespace wy::sdk::ironsource
