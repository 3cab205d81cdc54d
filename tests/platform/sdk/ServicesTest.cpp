/*
 * Checks that the ad, remote config and analytics services behave as one unit when the engine
 * drives them. Two things flow into the services here: screen metrics, which shape the simulated
 * ad device, and engine frames, which make delayed callbacks fall due. The second test is one long
 * scenario on a single Services object, so its stages share the clock and the temporary data
 * folder. Its order matters: the ad must be loaded before it is shown, and the fetch must finish
 * before its cache file is looked for.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/sdk/Services.h"
#include "testkit/Harness.h"

namespace wy::sdk {
namespace {

class ServicesTest : public wy::test::Harness {};

// The density follows from dpi / 160 and the width from pixels / density: 320 / 160 = 2 and 1920 /
// 2 = 960. Before the screen is set, the simulated device has scale 3 and 360 units.
TEST_F(ServicesTest, TheSimulatedDeviceIsTheScreenOnceTheScreenSaysWhatItIs) {
    Services services(SdkConfig{}, {});
    const auto configured = services.Admob().Config();
    EXPECT_FLOAT_EQ(configured.deviceScale, 3);
    EXPECT_FLOAT_EQ(configured.safeAreaWidthDp, 360);
    // A landscape tablet at 320 dpi: two pixels a unit, 960 units across its safe area.
    ScreenMetrics m;
    m.width = 1920, m.height = 1080, m.dpi = 320;
    m.safeW = 1920, m.safeH = 1080;
    Screen::Set(m);
    EXPECT_FLOAT_EQ(services.Admob().Config().deviceScale, 2);
    EXPECT_FLOAT_EQ(services.Admob().Config().safeAreaWidthDp, 960);
    // Services made after the screen is known start from it.
    Services later(SdkConfig{}, {});
    EXPECT_FLOAT_EQ(later.Admob().Config().safeAreaWidthDp, 960);
}

TEST_F(ServicesTest, FrameHookDeliversCallbacksAndAdsWatchInUnscaledTime) {
    auto settings = nlohmann::json::parse(R"({"sdk": {
        "admob": {"fill_rate": 1.0, "latency_s": 0.5, "watch_s": 5.0},
        "firebase": {"remote_config": "remote/default.json"}}})");
    SdkConfig config = SdkConfigFromSettings(settings);
    // The settings name the defaults file by a relative path, so the base directory has to point
    // at the temporary folder. The file must exist before Services is built from this config.
    config.remote.baseDir = dataDir.path();
    std::filesystem::create_directories(dataDir.path() / "remote");
    std::ofstream(dataDir.path() / "remote" / "default.json") << R"({"InterStart": "0"})";
    Services services(config, dataDir.path());
    Services::SetCurrent(&services);
    services.AttachToEngine();
    ASSERT_EQ(Services::Current(), &services);

    // Atomics, because the callbacks arrive on another thread while the main thread polls these
    // flags between frames.
    std::atomic<bool> loaded{false}, closed{false}, rewarded{false}, offMain{true};
    std::shared_ptr<admob::FullScreenAd> ad;
    services.Admob().Load(admob::Format::Rewarded, "ca-app-pub-1234567890123456/1234567890", {},
                          [&](auto a, auto) {
                              // The pointer itself is not atomic. It is stored before loaded is
                              // set, so a main thread that sees loaded as true also sees the
                              // finished pointer.
                              ad = a;
                              offMain = offMain && !Engine::IsMainThread();
                              loaded = true;
                          });
    ASSERT_TRUE(RunUntil([&] { return loaded.load(); }, 2));
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.5, 0.05);
    ASSERT_TRUE(ad);
    ad->Closed.Connect([&] { closed = true; });
    ad->Show([&](const admob::Reward&) { rewarded = true; });
    Time::timeScale(0);  // the game pauses while the ad is up
    // Real time goes on while the scale is 0. If the 5 s watch counted scaled time, the ad would
    // not close and the wait below would run out.
    const double shownAt = Time::realtimeSinceStartup();
    ASSERT_TRUE(RunUntil([&] { return closed.load(); }, 10));
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(offMain);
    EXPECT_NEAR(Time::realtimeSinceStartup() - shownAt, 5.0, 0.05);
    Time::timeScale(1);

    auto fetch = services.Remote().Fetch(0);
    ASSERT_TRUE(RunUntil([&] { return fetch.IsDone(); }, 2));
    EXPECT_TRUE(fetch.IsCompleted());

    RunFor(0.5);
    services.Analytics().LogEvent("level_start", {{"level", 1}});
    std::ifstream in(dataDir.path() / Services::kAnalyticsFile);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // Exact equality holds because no frame runs between logging and this check. Game time stood
    // still during the ad, so real time would not match.
    EXPECT_EQ(nlohmann::json::parse(line)["game_time"].get<double>(), Time::time());
    EXPECT_TRUE(std::filesystem::exists(dataDir.path() / firebase::RemoteConfig::kCacheFile));

    services.SetInternet(Internet::None);
    EXPECT_EQ(services.Admob().Config().internet, Internet::None);
    EXPECT_EQ(services.IronSource().Config().internet, Internet::None);
    EXPECT_FALSE(services.Max().IsInterstitialReady("x"));
}

}  // namespace
}  // namespace wy::sdk
