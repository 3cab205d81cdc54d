/*
 * Drives the simulated AdMob client through initialisation, loading, full-screen shows and banners
 * on a scheduler whose time moves only when a test runs frames. The recorder puts the simulated
 * time in front of each event, so an expected string such as "0.50 loaded" checks both what
 * happened and when. Most full-screen tests load an ad, subscribe to its events, clear the record
 * and then show it. Since the clock carries on from step to step, changing one run length shifts
 * the later times in that test.
 */
#include <gtest/gtest.h>

#include "SdkTestUtil.h"
#include "platform/Random.h"
#include "platform/sdk/AdmobClient.h"

namespace wy::sdk::admob {
namespace {

using Events = std::vector<std::string>;
// Has the shape of a real unit id but is not one of the published test ids, which the last test
// relies on.
const std::string kUnit = "ca-app-pub-1234567890123456/1234567890";

class AdmobClientTest : public ::testing::Test {
  protected:
    SdkScheduler scheduler;
    test::Recorder rec{scheduler};
    test::Frames frames{scheduler};

    // Starts a load and runs one second of frames, enough for the default latency of 0.5 plus the
    // 0.3 of lateness used below. Returns null if the load failed or has not answered by then.
    // Each call moves the clock on by a second and records an event, so callers clear the record
    // before checking a show.
    std::shared_ptr<FullScreenAd> LoadOne(AdmobClient& client, Format format,
                                          const std::string& unit = kUnit) {
        // The slot is shared with the callback, so a callback that outlives this call still writes
        // to valid memory.
        auto slot = std::make_shared<std::shared_ptr<FullScreenAd>>();
        client.Load(format, unit, {}, [this, slot](auto ad, auto error) {
            *slot = ad;
            rec.Add(error ? fmt::format("load failed {} {}", error->code, error->message)
                          : "loaded");
        });
        frames.Run(1.0);
        return *slot;
    }
    // Must be called before Show() to catch the whole sequence. Rewards are not among these
    // signals; they come through the handler given to Show().
    void Watch(const std::shared_ptr<FullScreenAd>& ad) {
        ad->Opened.Connect([this] { rec.Add("opened"); });
        ad->Impression.Connect([this] { rec.Add("impression"); });
        ad->Paid.Connect([this](const AdValue& v) {
            rec.Add(fmt::format("paid {} {}", v.valueMicros, v.currencyCode));
        });
        ad->ShowFailed.Connect(
            [this](const AdError& e) { rec.Add(fmt::format("show failed {}", e.code)); });
        ad->Closed.Connect([this] { rec.Add("closed"); });
    }
};

TEST_F(AdmobClientTest, InitialisesAfterItsLatencyWithAStatusText) {
    AdmobClient client(scheduler, SimConfig{});
    client.Initialize([this](const InitStatus& s) { rec.Add("init " + s.text); });
    // Stops one hundredth short of the 0.25 latency, to prove that completion is not reported
    // early.
    frames.RunTo(0.24);
    EXPECT_TRUE(rec.Events().empty());
    EXPECT_FALSE(client.IsInitialized());
    frames.RunTo(0.25);
    EXPECT_EQ(rec.Events(), (Events{"0.25 init admob-sim: Ready, mediation-sim: Ready"}));
    EXPECT_TRUE(client.IsInitialized());
    EXPECT_FALSE(rec.AnyOnMainThread());

    SimConfig never;
    never.initNeverCompletes = true;
    AdmobClient stuck(scheduler, never);
    stuck.Initialize([this](const InitStatus&) { rec.Add("stuck init"); });
    // The count stays at one, the event from the first client, even after a hundred simulated
    // seconds.
    frames.Run(100);
    EXPECT_EQ(rec.Events().size(), 1u);
    EXPECT_FALSE(stuck.IsInitialized());
}

// Each case builds its own scheduler, recorder and client, so each clock starts at zero and the
// same 0.50 applies throughout. The offline and empty-id cases keep a fill rate of 1.0, so their
// failures cannot come from the fill draw.
TEST_F(AdmobClientTest, LoadOutcomesFollowFillInternetAndUnitId) {
    struct Case {
        const char* name;
        double fill;
        Internet internet;
        std::string unit;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"filled", 1.0, Internet::Wifi, kUnit, "0.50 loaded"},
        {"no fill", 0.0, Internet::Carrier, kUnit, "0.50 load failed 3 No fill."},
        {"offline", 1.0, Internet::None, kUnit,
         "0.50 load failed 2 Network error: the device is offline."},
        {"no unit id", 1.0, Internet::Wifi, "  ",
         "0.50 load failed 1 Invalid request: the ad unit id is empty."},
        {"test unit id", 1.0, Internet::Wifi,
         AdmobClient::TestUnitId(Format::Interstitial, DevicePlatform::Android), "0.50 loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SdkScheduler s;
        test::Recorder r(s);
        test::Frames f(s);
        SimConfig cfg;
        cfg.fillRate = c.fill;
        cfg.internet = c.internet;
        AdmobClient client(s, cfg);
        client.Load(Format::Interstitial, c.unit, {}, [&](auto ad, auto error) {
            r.Add(error ? fmt::format("load failed {} {}", error->code, error->message) : "loaded");
            // The callback gets either an ad or an error, never both and never neither.
            EXPECT_EQ(ad == nullptr, error.has_value());
        });
        // Failures take the full latency too; even an empty unit id is not reported straight away.
        f.RunTo(0.49);
        EXPECT_TRUE(r.Events().empty());
        f.RunTo(2.0);
        EXPECT_EQ(r.Events(), (Events{c.expected}));
    }
}

// The load ends with the clock at 1.0. The opening events arrive on the next frame, 1.01, while
// the watch time counts from Show() itself: 1.0 + 5.0 = 6.00. The reward comes before the close.
TEST_F(AdmobClientTest, RewardedShowOpensPaysRewardsAndClosesAfterTheWatchTime) {
    SimConfig cfg;
    cfg.watchS = 5.0;
    AdmobClient client(scheduler, cfg);
    auto ad = LoadOne(client, Format::Rewarded);
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->CanShow());
    Watch(ad);
    rec.Clear();
    ad->Show([this](const Reward& reward) { rec.Add("reward " + reward.ToString()); });
    // The ad is used up as soon as Show() is called, before its opened event arrives.
    EXPECT_FALSE(ad->CanShow());
    frames.Run(4.99);
    EXPECT_EQ(rec.Events(), (Events{"1.01 opened", "1.01 impression", "1.01 paid 30000 USD"}));
    frames.Run(0.01);
    EXPECT_EQ(rec.Events(), (Events{"1.01 opened", "1.01 impression", "1.01 paid 30000 USD",
                                    "6.00 reward 1 coins", "6.00 closed"}));
    EXPECT_FALSE(rec.AnyOnMainThread());

    // An ad shows once.
    rec.Clear();
    ad->Show();
    frames.Run(0.1);
    EXPECT_EQ(rec.Events(), (Events{"6.01 show failed 1"}));
}

// A reward rate of zero removes only the reward: the impression and payment still happen, and the
// ad closes at 1.0 + 2.0 = 3.00.
TEST_F(AdmobClientTest, ShowFailureAndUnearnedRewardAreConfigurable) {
    SimConfig cfg;
    cfg.rewardRate = 0.0;
    cfg.watchS = 2.0;
    AdmobClient client(scheduler, cfg);
    auto skipped = LoadOne(client, Format::Rewarded);
    Watch(skipped);
    rec.Clear();
    skipped->Show([this](const Reward&) { rec.Add("reward"); });
    frames.Run(3);
    EXPECT_EQ(rec.Events(),
              (Events{"1.01 opened", "1.01 impression", "1.01 paid 30000 USD", "3.00 closed"}));

    cfg.showFailRate = 1.0;
    // The new settings apply to a client already in use. The next load ends at 5.0, and the failed
    // show reports a single event at 5.01, with no opening, payment or close.
    client.SetConfig(cfg);
    auto failing = LoadOne(client, Format::Interstitial);
    Watch(failing);
    rec.Clear();
    failing->Show();
    frames.Run(6);
    EXPECT_EQ(rec.Events(), (Events{"5.01 show failed 0"}));
}

TEST_F(AdmobClientTest, LateCallbacksAndASecondFullScreenAd) {
    SimConfig cfg;
    cfg.lateS = 0.3;
    cfg.watchS = 1.0;
    AdmobClient client(scheduler, cfg);
    auto first = LoadOne(client, Format::AppOpen);
    auto second = LoadOne(client, Format::Interstitial);
    EXPECT_EQ(rec.Events(), (Events{"0.80 loaded", "1.80 loaded"}));
    Watch(first);
    Watch(second);
    rec.Clear();
    first->Show();
    second->Show();  // while the first is up
    frames.Run(2);
    EXPECT_EQ(rec.Events(), (Events{"2.30 opened", "2.30 impression", "2.30 paid 8000 USD",
                                    "2.30 show failed 3", "3.30 closed"}));
}

TEST_F(AdmobClientTest, DestroyedAdsStaySilent) {
    AdmobClient client(scheduler, SimConfig{});
    auto ad = LoadOne(client, Format::Interstitial);
    Watch(ad);
    rec.Clear();
    ad->Show();
    // Destroyed before any frame runs, so even the opening events already under way are dropped,
    // and no close follows.
    ad->Destroy();
    frames.Run(10);
    EXPECT_TRUE(rec.Events().empty());
    EXPECT_FALSE(ad->CanShow());
    EXPECT_EQ(ad->Closed.Count(), 0u);  // handlers holding the ad are released

    // The client is free again for the next full-screen ad.
    auto next = LoadOne(client, Format::Interstitial);
    Watch(next);
    rec.Clear();
    // If the destroyed ad still held the screen, this would fail with code 3 like the second ad in
    // the test above. The clock is at 12.0: one second of loading, ten of silence, one more of
    // loading.
    next->Show();
    frames.Run(0.01);
    EXPECT_EQ(rec.Events().front(), "12.01 opened");
}

// Each run seeds the shared generator again and uses a fresh scheduler and client, so the two
// lists must agree in order as well as in totals.
TEST_F(AdmobClientTest, DrawsAreReproducibleFromTheSeed) {
    SimConfig cfg;
    cfg.fillRate = 0.5;
    auto run = [&] {
        Random::Seed(42);
        SdkScheduler s;
        test::Frames f(s);
        AdmobClient client(s, cfg);
        std::vector<int> outcomes;
        std::mutex m;
        for (int i = 0; i < 24; ++i) {
            client.Load(Format::Rewarded, kUnit, {}, [&](auto ad, auto) {
                // Callbacks do not run on the test's thread, so the list is guarded while they add
                // to it.
                std::lock_guard lock(m);
                outcomes.push_back(ad ? 1 : 0);
            });
        }
        f.Run(1);
        return outcomes;
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 24u);
    // Both outcomes must occur; otherwise two runs of all fills or all failures would match
    // without proving anything about the draws.
    EXPECT_NE(std::count(a.begin(), a.end(), 1), 0);
    EXPECT_NE(std::count(a.begin(), a.end(), 0), 0);
}

TEST_F(AdmobClientTest, BannerLoadsShowsItselfAndRecordsOneImpressionPerLoad) {
    SimConfig cfg;
    cfg.deviceScale = 3.0f;
    AdmobClient client(scheduler, cfg);
    auto banner = client.CreateBanner(kUnit, AdSize::MediumRectangle(), 0, 0);
    // Pixels are the size in dp times the device scale: 300 x 3 = 900 wide and 250 x 3 = 750 high.
    EXPECT_EQ(banner->WidthInPixels(), 900.0f);
    EXPECT_EQ(banner->HeightInPixels(), 750.0f);
    banner->Loaded.Connect([this] { rec.Add("loaded"); });
    banner->Impression.Connect([this] { rec.Add("impression"); });
    banner->Paid.Connect(
        [this](const AdValue& v) { rec.Add(fmt::format("paid {}", v.valueMicros)); });
    banner->LoadFailed.Connect(
        [this](const AdError& e) { rec.Add(fmt::format("failed {}", e.code)); });

    // A banner shows itself once loaded, so it is hidden first to separate the load from the
    // impression.
    banner->Hide();
    banner->Load(AdRequest{{{"collapsible", "top"}}});
    frames.Run(1);
    EXPECT_EQ(rec.Events(), (Events{"0.50 loaded"}));  // hidden: no impression yet
    EXPECT_TRUE(banner->IsLoaded());
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_EQ(banner->LastRequest().extras.at("collapsible"), "top");
    banner->SetPosition(30, 530);
    banner->Show();
    banner->Hide();
    // Showing, hiding and showing again within one frame still gives one impression and one
    // payment for this load.
    banner->Show();
    frames.Run(1);
    EXPECT_EQ(rec.Events(), (Events{"0.50 loaded", "1.01 impression", "1.01 paid 900"}));
    EXPECT_EQ(banner->GetAnchor(), BannerView::Anchor::Custom);
    EXPECT_EQ(banner->Y(), 530);
    banner->Opened.Connect([this] { rec.Add("opened"); });
    banner->Closed.Connect([this] { rec.Add("closed"); });
    rec.Clear();
    banner->SimulateClick();
    frames.Run(6);
    // The click at 2.0 opens on the next frame and closes five seconds after the click, at 7.00.
    EXPECT_EQ(rec.Events(), (Events{"2.01 opened", "7.00 closed"}));
    frames.RunTo(2.0 + 6.0);

    auto top = client.CreateBanner(kUnit, AdSize::Banner(), BannerView::Anchor::Top);
    top->Loaded.Connect([this] { rec.Add("top loaded"); });
    top->Impression.Connect([this] { rec.Add("top impression"); });
    top->Load();
    // Destroyed before its load can answer, so neither of its handlers may add to the record
    // checked below.
    top->Destroy();
    cfg.internet = Internet::None;
    client.SetConfig(cfg);
    rec.Clear();
    // Starts at 8.0 and fails offline at 8.50. The failed reload also clears the loaded state left
    // by the earlier success.
    banner->Load();
    frames.Run(1);
    EXPECT_EQ(rec.Events(), (Events{"8.50 failed 2"}));
    EXPECT_FALSE(banner->IsLoaded());
}

// Needs no fixture, since the id lookups are static and involve no clock. Spaces around an id are
// ignored when it is recognised.
TEST(AdmobTestIds, PublishedIdsAreKnownPerFormatAndPlatform) {
    for (Format f : {Format::Banner, Format::Interstitial, Format::Rewarded,
                     Format::RewardedInterstitial, Format::AppOpen, Format::Native}) {
        const auto android = AdmobClient::TestUnitId(f, DevicePlatform::Android);
        const auto ios = AdmobClient::TestUnitId(f, DevicePlatform::Ios);
        EXPECT_TRUE(android.starts_with("ca-app-pub-3940256099942544/")) << Name(f);
        EXPECT_NE(android, ios);
        EXPECT_TRUE(AdmobClient::IsTestUnitId(android));
        EXPECT_TRUE(AdmobClient::IsTestUnitId(" " + ios + " "));
    }
    EXPECT_FALSE(AdmobClient::IsTestUnitId(kUnit));
}

}  // namespace
}  // namespace wy::sdk::admob
