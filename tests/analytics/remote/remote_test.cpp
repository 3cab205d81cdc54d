/*
 * Runs the remote configuration against a loopback HTTP server, from installing the defaults to
 * writing fetched values into the game's configuration. Each launch builds fresh services on one
 * server path, runs Init and then Get, and leaves its outcome in the front's RemoteStatus, the log
 * and the sink. Values land in the GameConfig that the fixture owns and in the static
 * GameDefault::InterStart. Tests with several launches call NewProcess in between, which clears
 * memory but keeps the data directory, so the client's cache carries over.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "analytics/AnalyticsHarness.h"
#include "analytics/remote/FirebaseRemote.h"
#include "core/GameDefault.h"
#include "testkit/http/LoopbackServer.h"

namespace wy {
namespace {

// Numbers and flags are sent as JSON strings, which the readers convert. Several keys are left out
// on purpose of the checks for values that must stay local.
constexpr const char* kGood = R"({"timePlayToShowAd": "45.5", "adShowFromLevel": "4",
    "InterStart": "0", "adUseBackup": "true", "FTUE_Character": "Sedan",
    "adInterOpenUnitId": "unit-remote", "buildVersion": "7"})";

// A loopback template service: good, slow, throttled and broken answers.
class TemplateServer {
  public:
    TemplateServer() {
        Route("/good", [](auto&, auto& res) { res.set_content(kGood, "application/json"); });
        Route("/comma", [](auto&, auto& res) {
            res.set_content(R"({"timePlayToShowAd": "1,5"})", "application/json");
        });
        Route("/negative", [](auto&, auto& res) {
            res.set_content(R"({"timePlayToShowAd": "-3"})", "application/json");
        });
        Route("/wrongkind", [](auto&, auto& res) {
            res.set_content(R"({"adShowFromLevel": "four", "adUseBackup": "maybe",
                "timePlayToShowOpenAd": "soon", "InterStart": "2.5"})",
                            "application/json");
        });
        Route("/notjson", [](auto&, auto& res) { res.set_content("<html>", "text/html"); });
        // The body is a little over 2 MiB, above the limit of 1 MiB that Launch sets.
        Route("/huge", [](auto&, auto& res) {
            res.set_content("{\"k\": \"" + std::string(2u << 20, 'x') + "\"}", "application/json");
        });
        // Redirects to itself, so the client has to give up by its own limit on redirects.
        Route("/loop", [](auto&, auto& res) { res.set_redirect("/loop"); });
        Route("/throttled", [](auto&, auto& res) {
            res.status = 429;
            res.set_header("Retry-After", "120");
        });
        // The hold of 3 seconds lies between two limits: longer than the 2.5 seconds that the
        // front waits, shorter than the 4 seconds allowed for the fetch. The front gives up first,
        // and the answer still arrives afterwards.
        Route("/slow", [this](auto&, auto& res) {
            server_.Hold(std::chrono::seconds(3));
            res.set_content(kGood, "application/json");
        });
        // Started after the routes are registered. EXPECT is used because a constructor cannot
        // contain gtest's fatal assertions.
        EXPECT_TRUE(server_.Start());
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

  private:
    void Route(const std::string& path, test::LoopbackServer::Handler fn) {
        server_.Get(path, std::move(fn));
    }

    test::LoopbackServer server_;
};

class RemoteConfiguration : public test::AnalyticsHarness {
  protected:
    void SetUp() override {
        AnalyticsHarness::SetUp();
        GameDefault::InterStart = 1;
        config = std::make_shared<GameConfig>();
        // The hook reads the member at each call, so the object that NewProcess puts in its place
        // is picked up without setting the hook again.
        FirebaseRemote::configSource = [this] { return config; };
    }
    void TearDown() override {
        AnalyticsHarness::TearDown();
        // The hook captures this fixture and must not outlive it. InterStart is static and would
        // otherwise carry a fetched 0 into later tests.
        FirebaseRemote::configSource = nullptr;
        GameDefault::InterStart = 1;
    }

    // One launch: services on `source`, the front, Init then Get.
    void Launch(const std::string& source, sdk::Internet internet = sdk::Internet::Wifi,
                double throttleS = 0) {
        sdk::SdkConfig c;
        c.remote.throttleIntervalS = throttleS;
        c.internet = internet;
        c.remote.source = source;
        c.remote.connectTimeoutS = 1.0;
        c.remote.fetchTimeoutS = 4.0;
        c.remote.maxBodyBytes = 1 << 20;
        StartServices(c);
        MainThreadDispatcher::Ensure();
        FirebaseManager::Ensure();
        RunFrames(1);
        ASSERT_TRUE(Run(FirebaseRemote::Init()));
        // Get refuses to fetch until the defaults are installed, so a failure here would make its
        // outcome meaningless. These assertions leave only this helper, not the calling test.
        ASSERT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Completed);
        ASSERT_TRUE(Run(FirebaseRemote::Get(), 10));
    }

    // A new process: the services, the front and the in-memory values start over; the data
    // directory (with the client's cache) stays.
    void NewProcess() {
        services.reset();
        FirebaseManager::classState.Reset();
        GameDefault::classState.Reset();
        config = std::make_shared<GameConfig>();
    }

    // Compares with a newly built GameConfig, so it holds only while the test itself has not
    // changed config. The raw _adShowFromLevel is read instead of the accessor, which repairs
    // negative values and could hide a change.
    void ExpectLocalValues() {
        const GameConfig fresh;
        EXPECT_FLOAT_EQ(config->timePlayToShowAd(), fresh.timePlayToShowAd());
        EXPECT_EQ(config->_adShowFromLevel, fresh._adShowFromLevel);
        EXPECT_EQ(config->adUseBackup, fresh.adUseBackup);
        EXPECT_EQ(config->adInterOpenUnitId, fresh.adInterOpenUnitId);
        EXPECT_EQ(GameDefault::InterStart, 1);
    }

    TemplateServer server;
    std::shared_ptr<GameConfig> config;
};

TEST_F(RemoteConfiguration, FetchedValuesReachTheConfigurationAndInterStart) {
    Launch(server.Url("/good"));
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Success);
    EXPECT_FLOAT_EQ(config->timePlayToShowAd(), 45.5f);
    EXPECT_EQ(config->adShowFromLevel(), 4);
    // This key is written to GameDefault, not to the configuration object. SetUp put 1 there, so 0
    // can only come from the fetch.
    EXPECT_EQ(GameDefault::InterStart, 0);
    EXPECT_TRUE(config->adUseBackup);
    EXPECT_EQ(config->FTUE_Character(), "Sedan");
    EXPECT_EQ(config->adInterOpenUnitId, "unit-remote");
    EXPECT_EQ(config->buildVersion, 7);
    // Keys the service did not send keep their local values, the negative one included.
    EXPECT_FLOAT_EQ(config->timePlayToShowAdReduce(), -5.0f);
    EXPECT_FLOAT_EQ(config->timeToWaitOpenAd(), 3.5f);
    EXPECT_TRUE(config->adInterOnComplete());
    EXPECT_EQ(config->FTUE_Level(), "");

    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData Fetch completed successfully!"));
    EXPECT_TRUE(log.ContainsPart("[Firebase] DoFetchRemoteData Remote data loaded and ready"));
    EXPECT_TRUE(log.ContainsPart("\ntimePlayToShowAd: 45.5"));
    // The status dump follows the applied values, so it shows Success together with the fetched
    // build version.
    EXPECT_TRUE(log.ContainsPart("Remote Status: Success\nMessage Status: Completed\n{"));
    EXPECT_TRUE(log.ContainsPart("\"buildVersion\":7"));
    std::vector<std::string> events;
    for (auto& l : SinkLines()) events.push_back(l["name"]);
    // The fetch reports each stage as an event of its own, in the order it passes through them.
    EXPECT_EQ(events,
              (std::vector<std::string>{"dofetchremotedata_checking", "dofetchremotedata_fetching",
                                        "dofetchremotedata_success"}));
}

TEST_F(RemoteConfiguration, ValuesOfTheWrongKindWriteTheReadersFallbacks) {
    struct Case {
        const char* path;
        float timePlayToShowAd;
    };
    // A decimal comma and a negative number both end as -1, which replaces the local value instead
    // of leaving it in place.
    for (const Case& c : {Case{"/comma", -1.0f}, Case{"/negative", -1.0f}}) {
        SCOPED_TRACE(c.path);
        Launch(server.Url(c.path));
        // The fetch itself counts as a success; an unreadable value affects only its own key.
        EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Success);
        EXPECT_FLOAT_EQ(config->timePlayToShowAd(), c.timePlayToShowAd);
        NewProcess();
        // Without this the next launch would be answered from the cache of the previous path and
        // would not ask the server for its own.
        std::filesystem::remove(dataDir.path() / sdk::firebase::RemoteConfig::kCacheFile);
    }
    Launch(server.Url("/wrongkind"));
    // The fallbacks depend on the type: "four" gives 0, "maybe" gives false, "soon" gives -1, and
    // "2.5" read as an integer gives 0.
    EXPECT_EQ(config->adShowFromLevel(), 0);
    EXPECT_FALSE(config->adUseBackup);
    EXPECT_FLOAT_EQ(config->timePlayToShowOpenAd(), -1.0f);
    EXPECT_EQ(GameDefault::InterStart, 0);
    EXPECT_TRUE(log.ContainsPart("adShowFromLevel Exception: "));
}

TEST_F(RemoteConfiguration, BrokenSourcesLeaveTheLocalValues) {
    struct Case {
        const char* path;
        FirebaseStatus outcome;
        const char* line;
    };
    // An unreadable body, one that is too large and an endless redirect end as Faulted. A
    // throttled answer ends as TimeOut, and its log line also says until when fetching is refused.
    for (const Case& c :
         {Case{"/notjson", FirebaseStatus::Faulted, "[Firebase] DoFetchRemoteData Fetch Faulted "},
          Case{"/huge", FirebaseStatus::Faulted, "[Firebase] DoFetchRemoteData Fetch Faulted "},
          Case{"/loop", FirebaseStatus::Faulted, "[Firebase] DoFetchRemoteData Fetch Faulted "},
          Case{"/throttled", FirebaseStatus::TimeOut,
               "[Firebase] DoFetchRemoteData LastFetchStatus.Failure: Throttled -> until "}}) {
        SCOPED_TRACE(c.path);
        log.Clear();
        Launch(server.Url(c.path));
        EXPECT_EQ(FirebaseManager::RemoteStatus, c.outcome);
        EXPECT_TRUE(log.ContainsPart(c.line));
        ExpectLocalValues();
        EXPECT_FALSE(log.ContainsPart("Remote Status: "));  // no apply, no status dump
        NewProcess();
    }
}

TEST_F(RemoteConfiguration, FetchingAgainTooSoonIsThrottled) {
    DebugMode::IsOn(true);  // no cache: every launch asks the service
    Launch(server.Url("/good"), sdk::Internet::Wifi, 60);
    ASSERT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Success);
    NewProcess();
    // The source is healthy, so the refusal comes from the interval of 60 seconds. The time of the
    // first fetch therefore has to survive the new services object.
    Launch(server.Url("/good"), sdk::Internet::Wifi, 60);
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::TimeOut);
    EXPECT_TRUE(log.ContainsPart(
        "[Firebase] DoFetchRemoteData LastFetchStatus.Failure: Throttled -> until "));
    ExpectLocalValues();
}

TEST_F(RemoteConfiguration, SlowServiceTimesOutAndItsLateAnswerIsNotApplied) {
    Launch(server.Url("/slow"));
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::TimeOut);
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData TimeOut 2.5"));
    ExpectLocalValues();
    // The late answer only adds its event.
    ASSERT_TRUE(RunUntil([&] { return SinkEvents("dofetchremotedata_timeout").size() == 2; }, 5));
    // Extra frames give a late write into the configuration time to happen before the values are
    // checked again.
    RunFrames(10);
    ExpectLocalValues();
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::TimeOut);
}

TEST_F(RemoteConfiguration, NoConnectionAndMissingDefaultsAreRefused) {
    // Installing the defaults needs no connection: Launch still requires Completed before it tries
    // the fetch, and only the fetch is refused.
    Launch(server.Url("/good"), sdk::Internet::None);
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::NoInternet);
    EXPECT_TRUE(log.Contains("[Firebase] DoFetchRemoteData NoInternet"));
    ExpectLocalValues();
    EXPECT_EQ(SinkEvents("dofetchremotedata_nointernet").size(), 1u);

    // Defaults still installing: the fetch is refused.
    FirebaseManager::RemoteStatus = FirebaseStatus::Initialing;
    // Starts on a value other than the expected one, so reading Faulted below proves that the
    // callback ran.
    FirebaseStatus got = FirebaseStatus::Getting;
    ASSERT_TRUE(
        Run(FirebaseManager::DoFetchRemoteData([&](FirebaseStatus s) { got = s; }, 12, 2.5)));
    EXPECT_EQ(got, FirebaseStatus::Faulted);
    EXPECT_TRUE(log.Contains("[Firebase] NULL"));
}

TEST_F(RemoteConfiguration, CacheServesTheNextLaunchUnlessDebugModeIsOn) {
    Launch(server.Url("/good"));
    ASSERT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Success);
    NewProcess();

    // Within the cache age the next launch is answered from the cache, even though the source
    // is now broken.
    Launch(server.Url("/notjson"));
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Success);
    EXPECT_FLOAT_EQ(config->timePlayToShowAd(), 45.5f);
    NewProcess();

    // With the debug mode on the cache is bypassed and the service is asked again.
    DebugMode::IsOn(true);
    Launch(server.Url("/notjson"));
    // The broken answer is the proof that the cache was bypassed; served from the cache, this
    // launch would have succeeded with 45.5 again.
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Faulted);
    ExpectLocalValues();
}

TEST_F(RemoteConfiguration, DefaultsComeFromTheLiveConfiguration) {
    // The field is set directly to get past the accessor, so that the repair of -4 to 0 has to
    // happen while the defaults are read.
    config->_adShowFromLevel = -4;
    config->timePlayToShowAd(20);
    GameDefault::InterStart = 0;
    // Builds the list from the configuration alone, so no services or launch are needed.
    auto defaults = FirebaseRemote::BuildDefaults(*config);
    // Pins the number of keys and both ends of the list, so a key added to the configuration's
    // defaults has to be counted here too.
    ASSERT_EQ(defaults.size(), 25u);
    EXPECT_EQ(defaults.front().first, "buildVersion");
    EXPECT_EQ(defaults.back().first, "InterStart");
    auto find = [&](const std::string& k) {
        for (auto& [key, v] : defaults)
            if (key == k) return v;
        // A missing key gives a default-constructed value instead of an error at this point.
        return sdk::firebase::DefaultValue{};
    };
    EXPECT_EQ(std::get<int64_t>(find("adShowFromLevel")), 0);  // the repaired value
    // Floating-point settings are handed over as double and whole numbers as int64_t; std::get
    // throws if a default was stored under another type.
    EXPECT_EQ(std::get<double>(find("timePlayToShowAd")), 20.0);
    EXPECT_EQ(std::get<int64_t>(find("InterStart")), 0);
    EXPECT_EQ(std::get<std::string>(find("adInterOpenUnitId")), "");
}

}  // namespace
}  // namespace wy
