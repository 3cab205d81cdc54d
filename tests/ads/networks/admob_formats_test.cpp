/*
 * These tests drive the AdMob formats that have components of their own: app-open ads, the opening
 * interstitial, the rectangle banner, the banner panel with a countdown, and the native panel.
 * They start a load or show routine on a component, advance simulated frames, and compare the
 * ordered answers with the expected list. Latency, fill rate and time-out are chosen against each
 * other so that one known outcome comes first. A time scale of 0 serves as the sign that a
 * full-screen ad is up, and a scale of 1 as the sign that play has resumed.
 */
#include <gtest/gtest.h>

#include "NetworksHarness.h"
#include "ads/networks/AdmobAppOpen.h"
#include "ads/networks/AdmobBannerInterstitial.h"
#include "ads/networks/AdmobBannerRectangle.h"
#include "ads/networks/AdmobInterstitial.h"
#include "ads/networks/AdmobNativeUI.h"
#include "platform/Screen.h"
#include "platform/UI.h"

namespace wy::test {
namespace {

class AdmobFormatsTest : public NetworksHarness {
  protected:
    // Services come first, then the helper with the app-open component on a child object. The link
    // between the two is set by hand before the first frame, so it is there when start-up runs.
    // Change config before calling this, since StartServices reads it.
    AdmobAppOpen* AppOpen() {
        StartServices();
        auto* go = GameObject::Create("AdmobHelper");
        auto* helper = go->AddComponent<AdmobHelper>();
        auto* appOpen =
            GameObject::Create("AppOpen", &go->transform())->AddComponent<AdmobAppOpen>();
        helper->admobAppOpen = appOpen;
        RunFrames(1);
        return appOpen;
    }
};

TEST_F(AdmobFormatsTest, AppOpenLoadsWaitsShowsAndClosesOnce) {
    AdmobAppOpen* appOpen = AppOpen();
    manager->StartRoutine(AdmobHelper::ShowAppOpen(Recorder(), "app_open", "default"));
    // The request starts without an ad, so it has to load first (0.5 s) and then be watched (5 s);
    // 15 s leaves room for both and for the start of AdMob.
    ASSERT_TRUE(RunUntil([this] { return answers.size() == 2; }, 15));
    EXPECT_EQ(answers, (std::vector<std::string>{"Show AppOpen", "Close AppOpen"}));
    // Status and ad are cleared after the close, so a shown ad cannot be presented a second time.
    EXPECT_EQ(appOpen->status(), AdEvent::None);
    EXPECT_EQ(appOpen->OpenAd, nullptr);
    // An app-open show is counted together with interstitials.
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 1);
    EXPECT_TRUE(log.ContainsPart("ADMOB APPOPEN  isLoaded 0.5"));

    // With an ad already loaded the request shows it straight away.
    appOpen->DOLoadAd();
    ASSERT_TRUE(RunUntil([appOpen] { return appOpen->isReady(); }, 2));
    answers.clear();
    manager->StartRoutine(AdmobHelper::ShowAppOpen(Recorder(), "app_open", "default"));
    // No frame has run since the request, so this proves that the Show answer is given inside
    // StartRoutine when an ad is waiting.
    EXPECT_EQ(answers, (std::vector<std::string>{"Show AppOpen"}));
    // One second more than the watch time of 5 s, so the close has come in.
    RunFor(6);
    EXPECT_EQ(answers, (std::vector<std::string>{"Show AppOpen", "Close AppOpen"}));
}

TEST_F(AdmobFormatsTest, AppOpenTimesOutWhenTheNetworkDoesNotAnswer) {
    // Far longer than the 9.1 s the test runs in total, so the time-out is the one thing that can
    // answer. No answer at 8.5 s and one at 9.1 s pin the limit between the two.
    config.admob.latencyS = 20;
    AppOpen();
    manager->StartRoutine(AdmobHelper::ShowAppOpen(Recorder(), "app_open", "default"));
    RunFor(8.5);
    EXPECT_TRUE(answers.empty());
    RunFor(0.6);  // 8.6 s after AdMob has started
    EXPECT_EQ(answers, (std::vector<std::string>{"LoadTimeOut AppOpen"}));
}

TEST_F(AdmobFormatsTest, AppOpenWithoutNetworkReportsNoInternet) {
    // Must be set before AppOpen(), which builds the services from config.
    config.internet = sdk::Internet::None;
    AdmobAppOpen* appOpen = AppOpen();
    manager->StartRoutine(AdmobHelper::ShowAppOpen(Recorder(), "app_open", "default"));
    // The caller hears twice: first why the load failed, then that the show cannot happen. The
    // status keeps the second of the two.
    ASSERT_TRUE(RunUntil([this] { return answers.size() == 2; }, 10));
    EXPECT_EQ(answers,
              (std::vector<std::string>{"LoadNoInternet AppOpen", "ShowNoInternet AppOpen"}));
    EXPECT_EQ(appOpen->status(), AdEvent::ShowNoInternet);
    const Sent* error = Find("ad_error_appopen_loadnointernet");
    ASSERT_NE(error, nullptr);
    // Load time is sent as text with two decimals. The refusal takes the configured latency of 0.5
    // s to arrive, even without a connection.
    EXPECT_EQ(error->Param("load_time"), "0.50");
}

TEST_F(AdmobFormatsTest, OpeningInterstitialLoadsShowsAndTimesOut) {
    // Test units are switched off so that the unit handed to LoadAd is the one that counts.
    settings->useAdmobTestAdUnitId = false;
    StartServices();
    auto* inter = GameObject::Create("InterOpen")->AddComponent<AdmobInterstitial>();
    RunFrames(1);

    // No unit id: a log line and no answer at all.
    inter->StartRoutine(inter->LoadAd(Recorder(), "", "splash", "default", 5));
    RunFor(6);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(log.Contains("AdmobInterstitial load FAILED: UnitId NULL or Empty"));

    const std::string unit = "ca-app-pub-1234567890123456/1234567890";
    inter->StartRoutine(inter->LoadAd(Recorder(), unit, "splash", "default", 5));
    ASSERT_TRUE(RunUntil([this] { return !answers.empty(); }, 2));
    // The first request with a unit loads and stops there. Its answer carries the type AppOpen
    // although the component is an interstitial, so callers must compare with AppOpen.
    EXPECT_EQ(answers, (std::vector<std::string>{"LoadAvaiable AppOpen"}));
    const Sent* loadTime = Find("ad_load_interopen");
    ASSERT_NE(loadTime, nullptr);

    // Asked again while loaded, it shows the ad after a quarter second.
    answers.clear();
    const double askedAt = Time::time();
    double shownAt = -1;
    // The listener writes to a local variable, so it is disconnected below before that variable
    // goes out of scope. It is needed because the Show event reaches status listeners but not the
    // caller, whose list holds ShowSuccess alone.
    auto token = AdsManager::OnStateChanged.Add(
        [&](AdType, AdEvent e, const std::string&, const std::string&) {
            if (e == AdEvent::Show) shownAt = Time::time();
        });
    inter->StartRoutine(inter->LoadAd(Recorder(), unit, "splash", "default", 5));
    ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 0; }, 2));
    // Subtracts a game time from a real time. That works because no show has stopped the game
    // clock earlier in this test, so both clocks still agree.
    EXPECT_NEAR(Time::realtimeSinceStartup() - askedAt, 0.25, 0.05);
    EXPECT_GE(shownAt, askedAt);
    ASSERT_TRUE(RunUntil([inter] { return inter->status() == AdEvent::Close; }, 10));
    token.Disconnect();
    EXPECT_EQ(answers, (std::vector<std::string>{"ShowSuccess AppOpen"}));
    EXPECT_EQ(Time::timeScale(), 1);

    // A network slower than the time-out.
    services->Admob().SetConfig([&] {
        auto c = services->Admob().Config();
        // With 9 s of latency and a limit of 2 s, the time-out is in after the first 3 s, and the
        // late ad arrives within the 3 + 7 = 10 s that the test runs in all.
        c.latencyS = 9;
        return c;
    }());
    answers.clear();
    inter->StartRoutine(inter->LoadAd(Recorder(), unit, "splash", "default", 2));
    RunFor(3);
    EXPECT_EQ(answers, (std::vector<std::string>{"LoadTimeOut AppOpen"}));
    RunFor(7);  // the late answer updates the status but finds no callback
    EXPECT_EQ(inter->status(), AdEvent::LoadAvaiable);
    EXPECT_EQ(answers.size(), 1u);
}

// Checks the arithmetic without any ad object. For scale 3 and a safe width of 360: ratio 2340 /
// 1080 = 2.1667, height 360 x 2.1667 = 780, ad 900 / 3 = 300 by 750 / 3 = 250. The free space is
// then 360 - 300 = 60 across and 780 - 250 = 530 down, with the centre at half of each, 30 and
// 265.
TEST(AdmobRectanglePlacement, FormulaAtEveryAnchor) {
    struct Case {
        BannerPos pos;
        Vector2Int offset;
        float scale, safeWidth;
        int x, y;
    };
    // A 1080 x 2340 portrait screen and a 900 x 750 pixel rectangle.
    const std::vector<Case> cases{
        {BannerPos::BottomCenter, {0, 0}, 3, 360, 30, 530},
        {BannerPos::LeftCenter, {10, 21}, 3, 360, 10, 244},
        {BannerPos::TopCenter, {5, 10}, 3, 360, 35, -10},
        {BannerPos::RightCenter, {-5, 0}, 3, 360, 55, 265},
        {BannerPos::Center, {0, 0}, 3, 360, 30, 265},
        {BannerPos::None, {0, 0}, 3, 360, 30, 265},
    };
    for (const Case& c : cases) {
        // Adds the anchor name to a failure message, since all cases share the same checks.
        SCOPED_TRACE(Name(c.pos));
        auto p = AdmobBannerRectangle::ComputePlacement(c.pos, c.offset, c.scale, c.safeWidth, 1080,
                                                        2340, 900, 750);
        EXPECT_FLOAT_EQ(p.screenRatio, 2340.0f / 1080.0f);
        EXPECT_FLOAT_EQ(p.screenHeight, 780);
        EXPECT_EQ(p.adWidth, 300);
        EXPECT_EQ(p.adHeight, 250);
        EXPECT_EQ(p.xMax, 60);
        EXPECT_EQ(p.yMax, 530);
        EXPECT_EQ(p.xCenter, 30);
        EXPECT_EQ(p.yCenter, 265);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    // Devices that do not tell their scale or safe width.
    auto p =
        AdmobBannerRectangle::ComputePlacement(BannerPos::Center, {}, 0, 0, 1080, 2340, 900, 750);
    // With both inputs at 0 the width becomes 384 units and the scale follows from it: 1080 / 384
    // = 2.8125. The ad is then 900 / 2.8125 = 320 units wide.
    EXPECT_FLOAT_EQ(p.screenScale, 2.8125f);
    EXPECT_FLOAT_EQ(p.screenWidth, 384);
    EXPECT_EQ(p.adWidth, 320);
    // A landscape screen divides by the ratio.
    p = AdmobBannerRectangle::ComputePlacement(BannerPos::Center, {}, 3, 720, 2340, 1080, 900, 750);
    // The ratio stays long side over short side, here 2.1667, so the height is 720 / 2.1667, about
    // 332 units.
    EXPECT_FLOAT_EQ(p.screenHeight, 720.0f / (2340.0f / 1080.0f));
}

class AdmobRectangleTest : public NetworksHarness {
  protected:
    // Runs one frame after adding the component so that its start-up is over before the test asks
    // for a load.
    AdmobBannerRectangle* Rectangle() {
        StartServices();
        auto* r = GameObject::Create("Rect")->AddComponent<AdmobBannerRectangle>();
        RunFrames(1);
        return r;
    }
    // Records the event and drops the view it is handed, so the recorder does not keep a view
    // alive. The text has no ad type, unlike that of Recorder().
    AdmobBannerRectangle::LoadResult Result() {
        return [this](std::shared_ptr<sdk::admob::BannerView>, AdEvent e) {
            answers.push_back(Name(e));
        };
    }
};

TEST_F(AdmobRectangleTest, LoadPlacesTheViewAndAnswersRepeatRequests) {
    AdmobBannerRectangle* r = Rectangle();
    // The request flag is class-wide rather than part of the component, which is why the test puts
    // it back to false at the end.
    AdsManager::IsShowBannerRectangleRequest = true;
    r->StartRoutine(r->LoadAd(Result(), BannerPos::LeftCenter, {5, 10}, true, "splash", "mrec", 5));
    // A second request while the first is still loading gets LoadRequest as its answer within two
    // frames. A single LoadAvaiable follows when the ad arrives, so two requests do not produce
    // two loaded answers.
    r->StartRoutine(r->LoadAd(Result(), BannerPos::LeftCenter, {5, 10}, true, "splash", "mrec", 5));
    RunFrames(2);
    EXPECT_EQ(answers, (std::vector<std::string>{"LoadRequest"}));
    ASSERT_TRUE(RunUntil([this] { return answers.size() == 2; }, 2));
    EXPECT_EQ(answers[1], "LoadAvaiable");
    ASSERT_TRUE(r->ad);
    // The offset {5, 10} is scaled by the screen ratio and cut to whole units: 5 x 2.1667 = 10.8
    // becomes 10, and 10 x 2.1667 = 21.7 becomes 21. From the left edge and the centre that gives
    // x 10 and y 265 - 21 = 244.
    EXPECT_EQ(r->ad->X(), 10);
    EXPECT_EQ(r->ad->Y(), 244);
    EXPECT_TRUE(r->ad->IsVisible());
    EXPECT_EQ(r->ad->LastRequest().extras.at("collapsible"), "top");
    EXPECT_TRUE(log.Contains(
        "ADMOB RECTANG SetAdCustomPosition LeftCenter, adSize 300x250, screenSize 360x780, xMax "
        "60, yMax 530, xCenter 30, yCenter 265, screenScale 3, screenRatio 2.1666667, newPos "
        "x:10 y:244"));

    // Hiding keeps the ad object. The next request is answered within two frames, well below the
    // 0.5 s latency, so it reuses the loaded ad, yet listeners still see the usual LoadRequest and
    // LoadAvaiable pair.
    r->HideAd();
    EXPECT_FALSE(r->ad->IsVisible());
    statuses.clear();
    r->StartRoutine(r->LoadAd(Result(), "splash", "mrec", 5));
    RunFrames(2);
    EXPECT_EQ(answers.back(), "LoadAvaiable");
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Rectangle LoadRequest", "Rectangle LoadAvaiable"}));
    AdsManager::IsShowBannerRectangleRequest = false;
}

TEST_F(AdmobRectangleTest, PlacementFollowsTheScreenTheGameIsShownOn) {
    // A landscape tablet at 320 dpi: 960 x 540 units.
    ScreenMetrics m;
    // At 320 dpi one unit is 320 / 160 = 2 pixels, so 1920 x 1080 pixels make 960 x 540 units. The
    // metrics are installed before the component exists.
    m.width = 1920, m.height = 1080, m.dpi = 320;
    m.safeW = 1920, m.safeH = 1080;
    Screen::Set(m);
    AdmobBannerRectangle* r = Rectangle();
    AdsManager::IsShowBannerRectangleRequest = true;
    r->StartRoutine(r->LoadAd(Result(), BannerPos::LeftCenter, {24, 0}, true, "pause", "mrec", 5));
    // The view can exist before its ad has arrived, so the wait asks for both.
    ASSERT_TRUE(RunUntil([&] { return r->ad && r->ad->IsLoaded(); }, 2));
    EXPECT_FLOAT_EQ(AdmobBannerRectangle::ScreenRatio(), 1920.0f / 1080.0f);
    // 24 x 1.7778 = 42.67, cut to 42. The vertical centre is (540 - 250) / 2 = 145.
    EXPECT_EQ(r->ad->X(), 42);   // 24 scaled by the ratio
    EXPECT_EQ(r->ad->Y(), 145);  // centred in 540 units
    AdsManager::IsShowBannerRectangleRequest = false;
}

TEST_F(AdmobRectangleTest, FailuresTimeOutsAndMissingUnit) {
    // A fill rate of 0 makes the simulated network refuse the request, and the component then
    // holds no ad.
    config.admob.fillRate = 0;
    AdmobBannerRectangle* r = Rectangle();
    r->StartRoutine(r->LoadAd(Result(), "splash", "mrec", 5));
    ASSERT_TRUE(RunUntil([this] { return !answers.empty(); }, 2));
    EXPECT_EQ(answers, (std::vector<std::string>{"LoadNotAvaiable"}));
    EXPECT_EQ(r->ad, nullptr);
    const Sent* error = Find("ad_error_rectangle_loadnotavaiable");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Param("id"), "no fill.");

    services->Admob().SetConfig([&] {
        auto c = services->Admob().Config();
        c.fillRate = 1;
        // 8 s of latency against a limit of 5 s: the time-out has been answered at 5.5 s, and the
        // ad arrives before the run reaches 8.5 s.
        c.latencyS = 8;
        return c;
    }());
    answers.clear();
    r->StartRoutine(r->LoadAd(Result(), "splash", "mrec", 5));
    RunFor(5.5);
    EXPECT_EQ(answers, (std::vector<std::string>{"LoadTimeOut"}));
    RunFor(3);  // the late answer still lands
    EXPECT_TRUE(r->isCanShowAd());
    EXPECT_NE(r->status(), AdEvent::LoadTimeOut);
    // The caller was already told about the time-out, so the late ad must not answer a second
    // time; it is simply kept for a later show.
    EXPECT_EQ(answers.size(), 1u);

    settings->useAdmobTestAdUnitId = false;
    // A new component with no unit of its own, while test units are off, has nothing to request.
    // It answers Exception, so the caller is not left waiting.
    auto* bare = GameObject::Create("Bare")->AddComponent<AdmobBannerRectangle>();
    answers.clear();
    bare->StartRoutine(bare->LoadAd(Result(), "splash", "mrec", 5));
    RunFrames(2);
    EXPECT_EQ(answers, (std::vector<std::string>{"Exception"}));
}

class BannerInterstitialTest : public NetworksHarness {
  protected:
    // Builds by hand the children that the panel works with and links them before the first frame,
    // so that start-up can hide the content and the close button.
    AdmobBannerInterstitial* Panel() {
        StartServices();
        auto* go = GameObject::Create("BannerInter");
        auto* panel = go->AddComponent<AdmobBannerInterstitial>();
        panel->content =
            GameObject::Create("Content", &go->transform())->AddComponent<CanvasGroup>();
        panel->timeEnableCloseStatus =
            GameObject::Create("Status", &go->transform())->AddComponent<Text>();
        panel->closeButton = GameObject::Create("Close", &go->transform())->AddComponent<Button>();
        RunFrames(1);
        return panel;
    }
};

TEST_F(BannerInterstitialTest, CountdownThenCloseReportsSuccess) {
    AdmobBannerInterstitial* panel = Panel();
    EXPECT_FALSE(panel->content->gameObject().activeSelf());
    EXPECT_FALSE(panel->closeButton->gameObject().activeSelf());
    panel->CheckToShow(Recorder(), "ShowInterComplete", "default", 5);
    // The panel first deals with its rectangle and then stops the game, hence the wait of up to 7
    // s before the countdown is read.
    ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 0; }, 7));
    std::vector<std::string> labels;
    // Collects a text when it differs from the last one, so a label that stays for many frames is
    // listed once. The loop ends when the close button appears.
    while (!panel->closeButton->gameObject().activeSelf() && labels.size() < 20) {
        const std::string& text = panel->timeEnableCloseStatus->text;
        if (labels.empty() || labels.back() != text) labels.push_back(text);
        RunFrames(1);
    }
    // Adds the text shown together with the button, which is why "Thanks for watching" is expected
    // twice. The thanks text replaces the last second, so there is no label for 1 second.
    labels.push_back(panel->timeEnableCloseStatus->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"5 seconds remaining", "4 seconds remaining",
                                                "3 seconds remaining", "2 seconds remaining",
                                                "Thanks for watching", "Thanks for watching"}));
    EXPECT_TRUE(panel->ad && panel->ad->IsVisible());
    EXPECT_TRUE(panel->closeButton->Click());
    RunFor(0.3);
    // Closing after the countdown is what turns the answer into ShowSuccess and adds to the
    // interstitial counter.
    EXPECT_EQ(answers, (std::vector<std::string>{"ShowSuccess InterBanner"}));
    EXPECT_FALSE(panel->content->gameObject().activeSelf());
    EXPECT_FALSE(panel->ad->IsVisible());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 1);
}

TEST_F(BannerInterstitialTest, CloseBeforeTheCountdownEndsAndWithoutARectangle) {
    config.admob.fillRate = 0;
    AdmobBannerInterstitial* panel = Panel();
    panel->CheckToShow(Recorder(), "ShowInterComplete", "default", 5);
    // The panel and countdown run even though the rectangle failed.
    ASSERT_TRUE(RunUntil([] { return Time::timeScale() == 0; }, 7));
    // Two of the five seconds pass, leaving 3 on the label. The countdown goes on although the
    // time scale is 0, so it does not depend on game time.
    RunFor(2);
    EXPECT_EQ(panel->timeEnableCloseStatus->text, "3 seconds remaining");
    panel->Close();
    RunFor(0.3);
    // An early close is answered with Close and leaves the counter at 0, but it still has to
    // resume the game.
    EXPECT_EQ(answers, (std::vector<std::string>{"Close InterBanner"}));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 0);
}

}  // namespace
}  // namespace wy::test

namespace wy::test {
namespace {

// Stands on the plain harness, since the native panel is checked here without ad manager or
// services.
class AdmobNativeTest : public Harness {};

TEST_F(AdmobNativeTest, PanelHidesItsContentAndPicksItsUnit) {
    auto* go = GameObject::Create("Native");
    // The object stays inactive while its fields are filled in, so the panel's start-up runs at
    // SetActive(true) and finds the content it has to hide.
    go->SetActive(false);
    auto* panel = go->AddComponent<AdmobNativeUI>();
    auto* content = GameObject::Create("Content", &go->transform());
    panel->adContent = content;
    panel->_adUnitId = "ca-app-pub-1234567890123456/1234567890";
    go->SetActive(true);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(panel->adUnitId(), "ca-app-pub-1234567890123456/1234567890");
    // The test switch takes precedence over the panel's own unit, and it is read at the time of
    // the call, after start-up.
    panel->isTest = true;
    EXPECT_EQ(panel->adUnitId(),
              sdk::admob::AdmobClient::TestUnitId(sdk::admob::Format::Native,
                                                  sdk::admob::DevicePlatform::Android));
}

}  // namespace
}  // namespace wy::test
