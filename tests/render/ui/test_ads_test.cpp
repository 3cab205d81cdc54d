// The test ads' canvas, without drawing: its texts say what the clients show, in the player's
// language, and follow each change (a banner turned rectangle, another network, the countdown,
// the language).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Localization.h"
#include "platform/PlayerPrefs.h"
#include "platform/UI.h"
#include "platform/sdk/AdSurfaces.h"
#include "render/ui/TestAds.h"
#include "testkit/Harness.h"

namespace wy::render::ui {
namespace {

// A handler on CollectBanners copies `banners` into the list being collected, so a test changes
// what is shown by editing that vector and running a frame.
class TestAdsTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::Open(dataDir.path());
        ads = TestAds::Create();
        collect = sdk::AdSurfaces::CollectBanners.Add([this](std::vector<sdk::ShownBanner>& out) {
            out.insert(out.end(), banners.begin(), banners.end());
        });
    }
    void TearDown() override {
        // The handler captures `this` and reads `banners`, so it is disconnected before the
        // fixture goes away.
        collect.Disconnect();
        Harness::TearDown();
        PlayerPrefs::Close();
    }
    // A path that finds nothing gives "(no <path>)", so a wrong path fails the comparison with a
    // readable message. The object at the path must carry a Text.
    std::string Shows(const char* path) {
        auto* t = ads->transform().Find(path);
        return t ? t->gameObject().GetComponent<Text>()->text : "(no " + std::string(path) + ")";
    }
    TestAds* ads = nullptr;
    std::vector<sdk::ShownBanner> banners;
    Connection collect;
};

TEST_F(TestAdsTest, TheTextsSayWhatTheClientsShowAndFollowEachChange) {
    ASSERT_NE(ads, nullptr);
    banners = {{.network = "IRON"}, {.network = "ADMOB", .rectangle = true}};
    RunFrames(1);
    EXPECT_EQ(Shows("Banners/Banner0/Text"), "TEST AD · Test banner · IRON");
    EXPECT_EQ(Shows("Banners/Banner1/Text"), "TEST AD · Test rectangle · ADMOB");
    // Both entries are edited in place: the number of banners stays at two, and only their texts
    // can differ after the next frame.
    banners[0].rectangle = true;
    banners[1].network = "MAX";
    RunFrames(1);
    EXPECT_EQ(Shows("Banners/Banner0/Text"), "TEST AD · Test rectangle · IRON");
    EXPECT_EQ(Shows("Banners/Banner1/Text"), "TEST AD · Test rectangle · MAX");
    ASSERT_TRUE(Localization::CurrentLanguage("French"));
    RunFrames(1);
    EXPECT_EQ(Shows("Banners/Banner0/Text"), "PUB DE TEST · Rectangle de test · IRON");

    // The ad's clock reads this variable by reference, so its time moves only when the test
    // assigns it, not when frames run.
    double now = 10;
    const auto token = sdk::AdSurfaces::Open({.network = "IRON",
                                              .format = "Rewarded",
                                              .rewarded = true,
                                              .opensAt = 10,
                                              .closesAt = 15,
                                              .clock = [&now] { return now; }});
    RunFrames(1);
    EXPECT_EQ(Shows("FullScreen/Kind"), "Vidéo récompensée");
    EXPECT_EQ(Shows("FullScreen/Network"), "IRON · Rewarded");
    EXPECT_EQ(Shows("FullScreen/Countdown"), "Récompense dans 5");
    // 15 - 11.5 leaves 3.5 seconds, shown as 4: a part of a second counts as a whole one.
    now = 11.5;
    RunFrames(1);
    EXPECT_EQ(Shows("FullScreen/Countdown"), "Récompense dans 4");
    // The language changes while the ad is open, with `now` untouched, so the words must change
    // and the 4 must stay.
    ASSERT_TRUE(Localization::CurrentLanguage("English"));
    RunFrames(1);
    EXPECT_EQ(Shows("FullScreen/Kind"), "Rewarded video");
    EXPECT_EQ(Shows("FullScreen/Countdown"), "Reward in 4");
    EXPECT_EQ(Shows("Banners/Banner1/Text"), "TEST AD · Test rectangle · MAX");
    sdk::AdSurfaces::Close(token);

    sdk::AdSurfaces::Open({.network = "ADMOB",
                           .format = "Interstitial",
                           .opensAt = 11.5,
                           .closesAt = 14,
                           .clock = [&now] { return now; }});
    RunFrames(1);
    EXPECT_EQ(Shows("FullScreen/Kind"), "Interstitial");
    EXPECT_EQ(Shows("FullScreen/Network"), "ADMOB · Interstitial");
    // 14 - 11.5 leaves 2.5 seconds, rounded up to 3. This ad isn't rewarded, so the countdown
    // speaks of closing, not of a reward.
    EXPECT_EQ(Shows("FullScreen/Countdown"), "Close in 3");
}

}  // namespace
}  // namespace wy::render::ui
