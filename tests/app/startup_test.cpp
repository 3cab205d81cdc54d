// The game's real start-up, booted as the application boots it on the simulated services: the
// splash starts consent, data, AdMob, analytics and remote configuration and the ad layer in
// that order, tries its opening ads, asks the birth year, and opens the menu.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdmobHelper.h"
#include "ads/networks/AdsSplash.h"
#include "app/Boot.h"
#include "data/DataManager.h"
#include "game/scenes/SplashBuilder.h"
#include "platform/ClassState.h"
#include "platform/Counters.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/sdk/Services.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

// What a new process starts from: the class-wide state, the settings asset and the counters.
void FreshProcessState() {
    ClassState::ResetAll();
    AdsSettings::SetInstance(nullptr);
    Counters::Clear();
}

class Startup : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        Resources::SetRoot(test::AssetsDir());
        ASSERT_FALSE(Settings::Load(dataDir.path()).has_value());
        Settings::Set("ad_manager.debug", true);
        PlayerPrefs::Open(dataDir.path());
        PlayerPrefs::DeleteAll();
        AdsSettings::SetInstance(nullptr);
        Counters::Clear();
    }
    void TearDown() override {
        Stop();
        Harness::TearDown();
        PlayerPrefs::Close();
        SceneManager::ClearRegistry();
        Settings::Clear();
        Resources::ResetRoot();
        AdsSettings::SetInstance(nullptr);
    }

    // Boots as the application does, with the services the settings describe.
    void Boot() {
        services =
            std::make_unique<sdk::Services>(sdk::SdkConfigFromCurrentSettings(), dataDir.path());
        sdk::Services::SetCurrent(services.get());
        services->AttachToEngine();
        Options o;
        o.headless = true;
        o.dataDir = dataDir.str();
        ASSERT_TRUE(BootGame(o));
        bootedAt = Time::unscaledTime();
    }
    void Stop() {
        if (!services) return;
        Engine::Quit();
        services->DetachFromEngine();
        Engine::Shutdown();
        sdk::Services::SetCurrent(nullptr);
        services.reset();
    }
    // A second process on the same data directory.
    void Restart() {
        Stop();
        PlayerPrefs::Save();
        Engine::Init(std::make_unique<SimulatedClock>());
        FreshProcessState();
        log.Clear();
        Boot();
    }
    bool RunUntilMenu(double limit = 120) {
        return RunUntil([] { return SceneManager::GetActiveScene().name == "MainMenu"; }, limit);
    }
    bool RunUntilYearQuestion(double limit = 60) {
        return RunUntil(
            [] {
                auto* s = FindSplash();
                return s && s->actionScreen && s->actionScreen->activeInHierarchy();
            },
            limit);
    }

    // The position of each text in the log, in order; fails on the first one missing or out of
    // order.
    void ExpectInOrder(const std::vector<std::string>& parts) {
        const auto texts = log.Texts();
        size_t at = 0;
        for (const auto& part : parts) {
            while (at < texts.size() && texts[at].find(part) == std::string::npos) ++at;
            ASSERT_LT(at, texts.size()) << "missing or out of order: " << part;
        }
    }
    bool Logged(const std::string& part) const { return log.ContainsPart(part); }

    std::vector<nlohmann::json> Sink() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dataDir.path() / sdk::Services::kAnalyticsFile);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<std::string> SinkEvents() const {
        std::vector<std::string> names;
        for (const auto& e : Sink())
            if (e["kind"] == "event") names.push_back(e["name"]);
        return names;
    }
    // The events of `wanted` in the order the sink holds them.
    std::vector<std::string> SinkOrder(const std::vector<std::string>& wanted) const {
        std::vector<std::string> out;
        for (const auto& n : SinkEvents())
            if (std::find(wanted.begin(), wanted.end(), n) != wanted.end()) out.push_back(n);
        return out;
    }

    std::unique_ptr<sdk::Services> services;
    double bootedAt = 0;
};

TEST_F(Startup, FreshStartRunsTheServicesInOrderThenTheOpeningAdsThenTheMenu) {
    bool admobUpAtMenu = false, adLayerUpAtMenu = false;
    Connection menuLoaded = SceneManager::sceneLoaded().Add([&](const Scene& s) {
        if (s.name != "MainMenu") return;
        admobUpAtMenu = AdmobHelper::IsInit;
        adLayerUpAtMenu = AdsManager::IsInit;
    });
    Boot();
    ASSERT_TRUE(RunUntilMenu());
    menuLoaded.Disconnect();

    // AdMob is started by the start-up itself, and the ad layer is up before the menu.
    EXPECT_TRUE(admobUpAtMenu);
    EXPECT_TRUE(adLayerUpAtMenu);
    ExpectInOrder(
        {"[AdsSplash] Checking ATT...", "[AdsSplash] Data manager initialize...",
         "[LoadData] Error com.wreckyard.game NOT found", "[AdsSplash] Admob initialize...",
         "ADMOB Initialize: DONE", "[AdsSplash] Firebase Manager initialize...",
         "[Firebase] Analytics Initialized", "[Firebase] LogEvent: dofetchremotedata_success",
         // First launch: the 3.5 s wait, tripled.
         "Interstitial start loading with timeOut: 10.5 --> HIGH ",
         "Interstitial HIGH is LOADAVAIABLE...", "MRec is start loading timeOut: 10.5 --> HIGH ",
         "MRec is LOADAVAIABLE...", "[Firebase] LogEvent: year_confirm_show",
         "[AdsSplash] Auto close and show later in 5s",
         "[Firebase] LogEvent: year_confirm_auto_close", "[Firebase] LogEvent: ad_manganger_init",
         "[AdsManager] Init IRON", "[Firebase] LogEvent: load_scene_game",
         "Scene loaded: MainMenu"});
    EXPECT_EQ(
        SinkOrder({"dofetchremotedata_success", "ad_interopen_loadavaiable",
                   "ad_rectangle_loadavaiable", "ad_interopen_showsuccess", "year_confirm_show",
                   "year_confirm_auto_close", "ad_manganger_init", "load_scene_game"}),
        (std::vector<std::string>{"dofetchremotedata_success", "ad_interopen_loadavaiable",
                                  "ad_rectangle_loadavaiable", "ad_interopen_showsuccess",
                                  "year_confirm_show", "year_confirm_auto_close",
                                  "ad_manganger_init", "load_scene_game"}));
    // The opening interstitial counts as an interstitial shown; it is offered once.
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 1);
}

TEST_F(Startup, WithoutFillTheSplashTriesEveryUnitAndMovesOnWithinItsTimeOut) {
    Settings::Set("sdk.admob.fill_rate", 0.0);
    Boot();
    ASSERT_TRUE(RunUntilMenu());
    for (const char* tier : {"HIGH", "MEDIUM", "ALL"}) {
        EXPECT_TRUE(Logged(std::string("Interstitial ") + tier + " is LOADNOTAVAIABLE...")) << tier;
        EXPECT_TRUE(Logged(std::string("MRec is start loading timeOut: 10.5 --> ") + tier)) << tier;
    }
    EXPECT_TRUE(Logged("[AdsSplash] Interstitial is loading again..."));
    const auto events = SinkEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "year_confirm_show"), 0);
    // Six failed loads of 0.5 s with their 0.25 s pauses, half the time-out, the ad layer.
    EXPECT_LT(Time::unscaledTime() - bootedAt, 15.0);
}

TEST_F(Startup, OfflineTheSplashGoesStraightOn) {
    Settings::Set("sdk.internet", "none");
    Boot();
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_TRUE(Logged("[Firebase] DoFetchRemoteData NoInternet"));
    EXPECT_TRUE(Logged("Interstitial HIGH is LOADNOINTERNET..."));
    // Only a load that failed for want of an ad tries the next unit.
    EXPECT_FALSE(Logged("--> MEDIUM"));
    EXPECT_FALSE(Logged("[Firebase] LogEvent: year_confirm_show"));
    EXPECT_LT(Time::unscaledTime() - bootedAt, 10.0);
}

TEST_F(Startup, AHighUnitThatTimesOutIsNotFollowedByTheNextTier) {
    Settings::Set("sdk.admob.latency_s", 30.0);
    Boot();
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_TRUE(Logged("Interstitial HIGH is LOADTIMEOUT..."));
    EXPECT_TRUE(Logged("MRec is LOADTIMEOUT..."));
    EXPECT_FALSE(Logged("--> MEDIUM"));
}

TEST_F(Startup, ARemoteUnitTakesTheHighTiersPlace) {
    const auto remote = dataDir.path() / "remote.json";
    std::ofstream(remote) << R"({"adInterOpenUnitId": "ca-app-pub-0000000000000000/1111111111",
                                 "adBannerOpenUnitId": "ca-app-pub-0000000000000000/2222222222"})";
    Settings::Set("sdk.firebase.remote_config", remote.string());
    Boot();
    ASSERT_TRUE(RunUntilYearQuestion());
    EXPECT_TRUE(Logged("--> REMOTE ca-app-pub-0000000000000000/1111111111"));
    EXPECT_TRUE(
        Logged("MRec is start loading timeOut: 10.5 --> REMOTE "
               "ca-app-pub-0000000000000000/2222222222"));
    // The outcome line keeps naming the first tier.
    EXPECT_TRUE(Logged("Interstitial HIGH is LOADAVAIABLE..."));
}

TEST_F(Startup, NoAdsPlayerLoadsNoOpeningAd) {
    Boot();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded(); }, 10));
    DataManager::UserData()->isRemovedAds(true);
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_FALSE(Logged("[AdsSplash] Interstitial is loading..."));
    EXPECT_FALSE(Logged("[AdsSplash] Rectangle is loading..."));
    EXPECT_EQ(Counters::Get("ads.inter_shown"), 0);
}

TEST_F(Startup, TheYearChooserChecksTheAgeAndAConfirmedYearIsNotAskedAgain) {
    Boot();
    ASSERT_TRUE(RunUntilYearQuestion());
    auto* splash = FindSplash();
    ASSERT_NE(splash, nullptr);
    const int year = AdsSplash::CurrentYear();
    EXPECT_EQ(splash->yearSelectContent->text, "- - - -");
    EXPECT_EQ(splash->yearPrevButtonContent->text, std::to_string(year - 17));

    // Years after the default one, down to an age of 9; the one after is refused.
    for (int age = 15; age >= 9; --age) ASSERT_TRUE(splash->yearNextButton->Click()) << age;
    EXPECT_EQ(splash->yearSelectContent->text, std::to_string(year - 9));
    ASSERT_TRUE(splash->yearNextButton->Click());
    EXPECT_TRUE(log.Contains("Age Select too small 8"));
    EXPECT_EQ(splash->yearSelected(), year - 9);
    EXPECT_FALSE(splash->yearNextButton->interactable);
    EXPECT_EQ(splash->yearSelectContent->text, std::to_string(year - 9));

    // A valid year restarts the countdown at 19.5 s.
    ASSERT_TRUE(splash->yearPrevButton->Click());
    EXPECT_EQ(splash->tempAge, 10);
    EXPECT_TRUE(splash->yearNextButton->interactable);

    // Too old, set directly: refused the other way round; the chosen year and its countdown
    // stay.
    splash->yearSelected(year - 60);
    EXPECT_TRUE(log.Contains("Age Select too old 60"));
    EXPECT_FALSE(splash->yearPrevButton->interactable);
    EXPECT_TRUE(splash->yearNextButton->interactable);
    EXPECT_EQ(splash->yearSelected(), year - 10);
    splash->yearSelected(year - 10);

    // The confirm button is there for the countdown's last 5 s only.
    RunFor(14.0);
    EXPECT_FALSE(splash->yearConfirmButton->gameObject().activeSelf());
    RunFor(1.0);
    ASSERT_TRUE(splash->yearConfirmButton->Click());
    ASSERT_TRUE(RunUntilMenu());
    bool confirmed = false;
    for (const auto& e : Sink())
        if (e["name"] == "year_confirm_click") confirmed = e["params"]["age"] == 10;
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(PlayerPrefs::GetInt(AdsSplash::kShowBannerKey, 0), 1);

    // The next start offers the opening interstitial only.
    Restart();
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_TRUE(Logged("[AdsSplash] Interstitial is loading..."));
    EXPECT_FALSE(Logged("[AdsSplash] Rectangle is loading..."));
    EXPECT_FALSE(Logged("[Firebase] LogEvent: year_confirm_show"));
}

}  // namespace
}  // namespace wy
