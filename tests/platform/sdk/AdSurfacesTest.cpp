// What the simulated ad clients put on the screen: the full-screen ad with its times, the
// player's close button on an interstitial (a rewarded video runs its time), and the banners.
#include <gtest/gtest.h>

#include "SdkTestUtil.h"
#include "platform/sdk/AdSurfaces.h"
#include "platform/sdk/AdmobClient.h"
#include "platform/sdk/IronSourceClient.h"

namespace wy::sdk {
namespace {

using Events = std::vector<std::string>;

// AdSurfaces keeps its state in a static, so a surface left up by one test would appear in the
// next. It is therefore reset on both sides of each test.
class AdSurfacesTest : public ::testing::Test {
  protected:
    void SetUp() override { AdSurfaces::classState.Reset(); }
    void TearDown() override { AdSurfaces::classState.Reset(); }
    SdkScheduler scheduler;
    test::Recorder rec{scheduler};
    test::Frames frames{scheduler};
};

// The clock stands at 1.0 after both loads. The interstitial is shown then and closed early at
// about 3.0, and the rewarded ad follows on the same client once the screen is free.
TEST_F(AdSurfacesTest, FullScreenAdsShowTheirTimesAndOnlyInterstitialsCloseEarly) {
    admob::SimConfig cfg;
    cfg.watchS = 5.0;
    admob::AdmobClient client(scheduler, cfg);
    std::shared_ptr<admob::FullScreenAd> inter, reward;
    client.Load(admob::Format::Interstitial, "unit", {}, [&](auto ad, auto) { inter = ad; });
    client.Load(admob::Format::Rewarded, "unit", {}, [&](auto ad, auto) { reward = ad; });
    frames.Run(1.0);
    ASSERT_TRUE(inter && reward);
    inter->Closed.Connect([this] { rec.Add("closed"); });
    // Loading alone puts nothing on the screen. The surface appears inside Show(), before another
    // frame runs.
    EXPECT_FALSE(AdSurfaces::FullScreen());

    inter->Show();
    auto shown = AdSurfaces::FullScreen();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->network, "ADMOB");
    EXPECT_FALSE(shown->rewarded);
    EXPECT_NEAR(shown->closesAt - shown->opensAt, 5.0, 1e-9);
    frames.Run(2.0);
    // Two of the five seconds have passed, so about three remain. The tolerance of 0.02 absorbs a
    // frame or two of rounding.
    EXPECT_NEAR(AdSurfaces::SecondsLeft(), 3.01, 0.02);
    ASSERT_TRUE(AdSurfaces::CloseByPlayer());
    frames.Run(0.05);
    // The Closed event is delivered on the frame after the player's close, at 3.01, rather than at
    // the end of the watch time near 6.0.
    EXPECT_EQ(rec.Events(), (Events{"3.01 closed"})) << "closed when the player said";
    EXPECT_FALSE(AdSurfaces::FullScreen());
    // This runs past the moment the ad would have closed by itself, so a close still scheduled
    // from Show() would be recorded as a second event.
    frames.Run(5.0);
    EXPECT_EQ(rec.Events().size(), 1u) << "and only once";

    reward->Show();
    ASSERT_TRUE(AdSurfaces::FullScreen());
    EXPECT_TRUE(AdSurfaces::FullScreen()->rewarded);
    // The refusal leaves the ad up. It goes away only after the 5.1 seconds below have covered its
    // watch time.
    EXPECT_FALSE(AdSurfaces::CloseByPlayer()) << "a rewarded video runs its time";
    frames.Run(5.1);
    EXPECT_FALSE(AdSurfaces::FullScreen());
}

TEST_F(AdSurfacesTest, ShownBannersAreReportedWithTheirPlaces) {
    admob::SimConfig cfg;
    cfg.safeAreaWidthDp = 400;
    admob::AdmobClient client(scheduler, cfg);
    auto rect = client.CreateBanner("unit", admob::AdSize::MediumRectangle(), 24, 300);
    rect->Load();
    EXPECT_TRUE(AdSurfaces::Banners().empty()) << "nothing before it loads";
    frames.Run(1.0);
    auto shown = AdSurfaces::Banners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].rectangle);
    EXPECT_EQ(shown[0].place, ShownBanner::Place::Custom);
    EXPECT_EQ(shown[0].xDp, 24);
    EXPECT_EQ(shown[0].yDp, 300);
    EXPECT_EQ(shown[0].screenWidthDp, 400);
    // Hiding takes the banner off the list at once, with no frame in between. It also leaves the
    // list empty, so the single entry expected later can only be the other network's banner.
    rect->Hide();
    EXPECT_TRUE(AdSurfaces::Banners().empty());

    ironsource::IronSourceClient iron(scheduler, {});
    iron.Init("key", {ironsource::AdUnit::Banner});
    frames.Run(1.0);
    iron.LoadBanner(ironsource::BannerSize::Banner, ironsource::BannerPosition::Top);
    frames.Run(1.0);
    iron.DisplayBanner();
    shown = AdSurfaces::Banners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].network, "IRON");
    EXPECT_EQ(shown[0].place, ShownBanner::Place::Top);
    iron.HideBanner();
    EXPECT_TRUE(AdSurfaces::Banners().empty());
}

}  // namespace
}  // namespace wy::sdk
