/*
 * Checks how remote configuration is fetched, activated, cached and throttled, against files and a
 * loopback HTTP server. A fetch only stores a template; its values are read after Activate,
 * layered over the defaults, and a cache file in the data directory carries them into the next
 * RemoteConfig object. Two clocks are at work: frames drive the scheduler that finishes the tasks,
 * while the tests move a separate wall clock by hand to age the cache and end throttling. Failed
 * fetches must leave the values in force untouched.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "SdkTestUtil.h"
#include "platform/Log.h"
#include "platform/sdk/RemoteConfig.h"
#include "testkit/Harness.h"
#include "testkit/http/LoopbackServer.h"

namespace wy::sdk::firebase {
namespace {

// Four of the five entries are usable: three strings and a number, which is read as the text "7".
// The nested object is ignored with a log line, so the tests count four values.
constexpr const char* kGoodBody =
    R"({"timePlayToShowAd": "45.5", "adUseBackup": "true", "InterStart": "0",
        "num": 7, "nested": {"a": 1}})";

// A loopback service serving good, slow, throttled and broken templates.
class TemplateServer {
  public:
    // All routes are set before the server starts listening. The start is checked with EXPECT
    // because the fatal ASSERT macros cannot be used in a constructor.
    TemplateServer() {
        Route("/good",
              [](const auto&, auto& res) { res.set_content(kGoodBody, "application/json"); });
        Route("/hop", [](const auto&, auto& res) { res.set_redirect("/good"); });
        // Redirects to itself without end, so only the client's own limit stops it.
        Route("/loop", [](const auto&, auto& res) { res.set_redirect("/loop"); });
        Route("/notjson",
              [](const auto&, auto& res) { res.set_content("<html>oops</html>", "text/html"); });
        Route("/array",
              [](const auto&, auto& res) { res.set_content("[1, 2]", "application/json"); });
        Route("/error", [](const auto&, auto& res) { res.status = 500; });
        Route("/throttled", [](const auto&, auto& res) {
            // Retry-After is given in seconds, so the client must hold back for 120,000 ms of wall
            // time.
            res.status = 429;
            res.set_header("Retry-After", "120");
        });
        Route("/huge", [](const auto&, auto& res) {
            // 2 << 20 is 2,097,152 characters, twice the limit of 1,048,576 bytes that the error
            // text names.
            res.set_content("{\"k\": \"" + std::string(2u << 20, 'x') + "\"}", "application/json");
        });
        Route("/slow", [this](const auto&, auto& res) {
            // Three seconds is longer than both time-outs used here, the 2 s default of the
            // fixture and the 0.3 s of the broken-source test.
            server_.Hold(std::chrono::seconds(3));
            res.set_content(kGoodBody, "application/json");
        });
        EXPECT_TRUE(server_.Start());
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    int Hits(const std::string& path) { return server_.Hits(path); }

  private:
    void Route(const std::string& path, wy::test::LoopbackServer::Handler fn) {
        server_.Get(path, std::move(fn));
    }
    wy::test::LoopbackServer server_;
};

class RemoteConfigTest : public ::testing::Test {
  protected:
    SdkScheduler scheduler;
    test::Frames frames{scheduler};
    wy::test::TempDir dir;
    // Atomic because the client reads the clock through a callback that may run on another thread
    // while a test moves the time. It stands still unless a test changes it, so fetch times can be
    // compared exactly.
    std::atomic<int64_t> wallMs{1'700'000'000'000};
    LogCapture log;

    // Relative sources and the cache both live in the temporary directory. An interval of 0 turns
    // off the client's own throttling, so a test that wants it must set it.
    RemoteSimConfig Config(const std::string& source) {
        RemoteSimConfig c;
        c.source = source;
        c.dataDir = dir.path();
        c.baseDir = dir.path();
        c.throttleIntervalS = 0;
        c.fetchTimeoutS = 2.0;
        c.wallClockMs = [this] { return wallMs.load(); };
        return c;
    }
    // Runs at most 2000 frames of 0.01 s, which is 20 s of engine time, so a task that never ends
    // cannot hang the test. The task is handed back even if it is unfinished, and the caller has
    // to check its state.
    template <typename T>
    Task<T> Wait(Task<T> task) {
        for (int i = 0; i < 2000 && !task.IsDone(); ++i) frames.Run(0.01);
        return task;
    }
    // Fetches with a cache age of 0, so the source is asked even if a cache exists, and requires
    // that Activate found something new. A failed ASSERT here leaves only this helper; the calling
    // test goes on.
    void FetchGood(RemoteConfig& rc) {
        ASSERT_TRUE(Wait(rc.Fetch(0)).IsCompleted());
        ASSERT_TRUE(Wait(rc.Activate()).Result());
    }
};

TEST_F(RemoteConfigTest, FileSourceDefaultsActivationAndTypedReads) {
    std::ofstream(dir.path() / "remote.json") << kGoodBody;
    RemoteConfig rc(scheduler, Config("remote.json"));
    // Defaults are given with their types but can be read as text: 30.0 becomes "30", without a
    // trailing fraction.
    Wait(rc.SetDefaults({{"timePlayToShowAd", 30.0},
                         {"adUseBackup", false},
                         {"buildVersion", int64_t{7}},
                         {"FTUE_Level", std::string("1")}}));
    EXPECT_EQ(rc.GetValue("timePlayToShowAd").StringValue(), "30");
    EXPECT_EQ(rc.GetValue("timePlayToShowAd").Source(), ValueSource::Default);
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::NoFetchYet);

    // Twelve hours is the accepted cache age. Nothing has been cached yet, so the file is read all
    // the same, and the status turns to Pending before any frame has run.
    auto fetch = rc.Fetch(12 * 3600);
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Pending);
    frames.Run(0.19);
    EXPECT_FALSE(fetch.IsDone());
    Wait(fetch);
    EXPECT_TRUE(fetch.IsCompleted());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(rc.Info().fetchTimeMs, wallMs.load());
    EXPECT_EQ(rc.GetValue("timePlayToShowAd").Source(), ValueSource::Default);  // not yet active

    // The first Activate puts the fetched template in force and says so; the second finds nothing
    // newer and answers false.
    EXPECT_TRUE(Wait(rc.Activate()).Result());
    EXPECT_FALSE(Wait(rc.Activate()).Result());  // nothing newer
    EXPECT_EQ(rc.GetValue("timePlayToShowAd").Source(), ValueSource::Remote);
    EXPECT_DOUBLE_EQ(rc.GetValue("timePlayToShowAd").DoubleValue(), 45.5);
    EXPECT_TRUE(rc.GetValue("adUseBackup").BooleanValue());
    EXPECT_EQ(rc.GetValue("InterStart").LongValue(), 0);
    EXPECT_EQ(rc.GetValue("num").StringValue(), "7");
    EXPECT_EQ(rc.GetValue("buildVersion").LongValue(), 7);
    EXPECT_EQ(rc.GetValue("buildVersion").Source(), ValueSource::Default);
    // A key found in neither layer gives an empty static value, not an error.
    EXPECT_EQ(rc.GetValue("missing").Source(), ValueSource::Static);
    EXPECT_EQ(rc.GetValue("missing").StringValue(), "");
    // Both layers together: four remote and four default keys, two of them shared, make six. They
    // are sorted by character code, so capitals come before small letters. Reading "missing" has
    // not added it.
    EXPECT_EQ(rc.Keys(), (std::vector<std::string>{"FTUE_Level", "InterStart", "adUseBackup",
                                                   "buildVersion", "num", "timePlayToShowAd"}));
    EXPECT_TRUE(log.Contains("[sdk.remote_config] the value of \"nested\" is not text; ignored"));
}

TEST(ConfigValue, ReadersConvertOrRefuse) {
    auto v = [](const char* s) { return ConfigValue(s, ValueSource::Remote); };
    EXPECT_EQ(v("12").LongValue(), 12);
    EXPECT_EQ(v("-3").LongValue(), -3);
    // The whole text must be a number: a fraction, a leading blank or trailing letters are
    // refused, not cut off.
    for (const char* bad : {"4.5", "", "12abc", " 1"})
        EXPECT_THROW(v(bad).LongValue(), ConfigValueError) << bad;
    EXPECT_DOUBLE_EQ(v("45.5").DoubleValue(), 45.5);
    EXPECT_DOUBLE_EQ(v("-3").DoubleValue(), -3.0);
    // A decimal comma is refused, and so are "inf" and "nan", which the C library's number parsers
    // would accept.
    for (const char* bad : {"1,5", "abc", "", "inf", "nan"})
        EXPECT_THROW(v(bad).DoubleValue(), ConfigValueError) << bad;
    for (const char* yes : {"true", "1", "YES", "on", "t"})
        EXPECT_TRUE(v(yes).BooleanValue()) << yes;
    // Case does not matter, and an empty text counts as false here although the number readers
    // refuse it.
    for (const char* no : {"false", "0", "off", "", "N"}) EXPECT_FALSE(v(no).BooleanValue()) << no;
    EXPECT_THROW(v("maybe").BooleanValue(), ConfigValueError);
    EXPECT_EQ(v("ab").ByteArrayValue(), (std::vector<uint8_t>{'a', 'b'}));
}

TEST_F(RemoteConfigTest, HttpFetchFollowsARedirectAndKeepsTheQueryOutOfTheLog) {
    TemplateServer server;
    // The key sits in the query of the first address. The log names the address without the query,
    // and names /hop rather than the /good it was redirected to.
    RemoteConfig rc(scheduler, Config(server.Url("/hop?key=SECRET123")));
    FetchGood(rc);
    EXPECT_EQ(server.Hits("/good"), 1);
    EXPECT_EQ(rc.GetValue("InterStart").StringValue(), "0");
    EXPECT_TRUE(log.Contains("[sdk.remote_config] fetched 4 values from " + server.Url("/hop")));
    EXPECT_FALSE(log.ContainsPart("SECRET123"));
}

TEST_F(RemoteConfigTest, BrokenSourcesFailCleanlyAndTheValuesInForceStay) {
    TemplateServer server;
    struct Case {
        std::string source;
        std::string logPart;
        bool contacted;
    };
    // Each row pairs a source with the text that must appear both in the task's error and in the
    // log. The rows cover bad content, an error status, the size, redirect and time limits,
    // unsupported schemes and a missing file.
    const std::vector<Case> cases{
        {server.Url("/notjson"), "the body is not JSON", true},
        {server.Url("/array"), "the body is not a JSON object", true},
        {server.Url("/error"), "the service answered HTTP 500", true},
        {server.Url("/huge"), "the body is larger than 1048576 bytes", false},
        {server.Url("/loop"), "more than 3 redirects", false},
        {server.Url("/slow"), "no answer within the time-out", false},
        {"ftp://127.0.0.1/remote.json", "only http and https addresses are fetched", false},
        {"file:///etc/passwd", "only http and https addresses are fetched", false},
        {"missing.json", "cannot be read", false},
    };
    std::ofstream(dir.path() / "good.json") << kGoodBody;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A new data directory for each case keeps one case's cache out of the next.
        wy::test::TempDir data;
        RemoteSimConfig cfg = Config("good.json");
        cfg.dataDir = data.path();
        cfg.fetchTimeoutS = 0.3;
        // Fills the cache with good values first, so that the second object has something to lose.
        RemoteConfig rc(scheduler, cfg);
        FetchGood(rc);
        cfg.source = c.source;
        RemoteConfig broken(scheduler, cfg);  // the same data directory: a relaunch
        EXPECT_EQ(broken.GetValue("timePlayToShowAd").StringValue(), "45.5");
        // Removes the lines of the good fetch, so a match further down can only come from the
        // broken one.
        log.Clear();
        auto task = Wait(broken.Fetch(0));
        EXPECT_TRUE(task.IsFaulted());
        ASSERT_FALSE(task.Errors().empty());
        EXPECT_NE(task.Errors()[0].message.find(c.logPart), std::string::npos)
            << task.Errors()[0].message;
        EXPECT_EQ(broken.Info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(broken.Info().lastFetchFailureReason, FetchFailureReason::Error);
        EXPECT_TRUE(log.ContainsPart(c.logPart));
        // A failed fetch leaves nothing to activate, so the cached 45.5 stays in force and still
        // counts as a remote value.
        EXPECT_FALSE(Wait(broken.Activate()).Result());
        EXPECT_EQ(broken.GetValue("timePlayToShowAd").StringValue(), "45.5");
        EXPECT_EQ(broken.GetValue("timePlayToShowAd").Source(), ValueSource::Remote);
    }
    // The limit counts redirects, not requests: 1 + 3 = 4.
    EXPECT_EQ(server.Hits("/loop"), 4);  // the first request and three redirects
}

TEST_F(RemoteConfigTest, OfflineFetchFailsWithoutTouchingTheService) {
    TemplateServer server;
    RemoteSimConfig cfg = Config(server.Url("/good"));
    cfg.internet = Internet::None;
    RemoteConfig rc(scheduler, cfg);
    auto task = Wait(rc.Fetch(0));
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(task.Errors()[0].codeName, "NetworkError");
    EXPECT_EQ(server.Hits("/good"), 0);
}

TEST_F(RemoteConfigTest, ServiceThrottlingReportsItsEndAndHoldsBackFetches) {
    TemplateServer server;
    RemoteConfig rc(scheduler, Config(server.Url("/throttled")));
    auto task = Wait(rc.Fetch(0));
    // Being throttled completes the task rather than faulting it, so callers must look at Info to
    // tell it from a successful fetch.
    EXPECT_TRUE(task.IsCompleted());
    const int64_t start = wallMs.load();
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(rc.Info().throttledEndTimeMs, start + 120'000);

    // One minute into the two, the fetch is refused locally and the server sees no second request.
    // The next step brings the total to 121 s, just past the end, and the request goes out again.
    wallMs += 60'000;
    EXPECT_TRUE(Wait(rc.Fetch(0)).IsCompleted());
    EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(server.Hits("/throttled"), 1);
    wallMs += 61'000;
    Wait(rc.Fetch(0));
    EXPECT_EQ(server.Hits("/throttled"), 2);
}

TEST_F(RemoteConfigTest, ASecondFetchTooSoonIsThrottledUntilTheIntervalEnds) {
    TemplateServer server;
    RemoteSimConfig cfg = Config(server.Url("/good"));
    cfg.throttleIntervalS = 60;
    RemoteConfig rc(scheduler, cfg);
    FetchGood(rc);
    const int64_t first = wallMs.load();
    // The interval runs from the first fetch and not from the refused one. At 10 s the fetch is
    // turned down with an end at 60 s, and at 10 + 51 = 61 s it passes. The activated values stay
    // readable meanwhile.
    wallMs += 10'000;
    EXPECT_TRUE(Wait(rc.Fetch(0)).IsCompleted());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(rc.Info().throttledEndTimeMs, first + 60'000);
    EXPECT_EQ(server.Hits("/good"), 1);
    EXPECT_EQ(rc.GetValue("adUseBackup").StringValue(), "true");
    wallMs += 51'000;
    EXPECT_TRUE(Wait(rc.Fetch(0)).IsCompleted());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(server.Hits("/good"), 2);
}

TEST_F(RemoteConfigTest, CachedValuesSurviveARelaunchAndServeFetchesWithinTheCacheAge) {
    TemplateServer server;
    const RemoteSimConfig cfg = Config(server.Url("/good"));
    const int64_t fetchedAt = wallMs.load();
    {
        RemoteConfig rc(scheduler, cfg);
        FetchGood(rc);
    }
    wallMs += 3600'000;
    RemoteConfig relaunched(scheduler, cfg);
    // Values activated before are in force right after construction, with no Fetch or Activate.
    EXPECT_EQ(relaunched.GetValue("InterStart").Source(), ValueSource::Remote);
    // The cache is one hour old and twelve are allowed, so it answers without a request. The fetch
    // time stays that of the original download, so serving from the cache does not make it look
    // younger.
    EXPECT_TRUE(Wait(relaunched.Fetch(12 * 3600)).IsCompleted());
    EXPECT_EQ(server.Hits("/good"), 1);
    EXPECT_EQ(relaunched.Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(relaunched.Info().fetchTimeMs, fetchedAt);
    EXPECT_TRUE(Wait(relaunched.Fetch(1800)).IsCompleted());  // older than half an hour
    EXPECT_EQ(server.Hits("/good"), 2);
    EXPECT_EQ(relaunched.Info().fetchTimeMs, wallMs.load());
}

// A full disk (here: a file-size limit) cuts the new cache short: it is refused before it
// replaces the old one (before, a cut-short file replaced it, as it was checked before its close).
TEST_F(RemoteConfigTest, ACacheThatCannotBeWrittenWholeLeavesTheOldOne) {
    std::ofstream(dir.path() / "good.json") << kGoodBody;
    const auto cache = dir.path() / RemoteConfig::kCacheFile;
    {
        RemoteConfig rc(scheduler, Config("good.json"));
        FetchGood(rc);
    }
    std::ifstream in(cache);
    const std::string old(std::istreambuf_iterator<char>(in), {});
    // The old cache must be larger than the 64 bytes allowed below, or a new one of the same shape
    // might fit and nothing would be cut short.
    ASSERT_GT(old.size(), 64u);

    // The cache keeps its fetch time, so moving the clock makes the new content differ from the
    // old. Without this, a replaced file could look the same as a kept one.
    wallMs += 60'000;
    {
        // The limit is set before the client is created and lasts until the end of the block.
        // FetchGood still has to succeed, since a cache that cannot be written must not fail the
        // fetch or the activation.
        wy::test::FileSizeLimit full(64);
        RemoteConfig rc(scheduler, Config("good.json"));
        FetchGood(rc);
    }
    std::ifstream again(cache);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), old);
    EXPECT_TRUE(log.ContainsPart("[sdk.remote_config] the cache could not be written: "));
}

TEST_F(RemoteConfigTest, AnUnreadableCacheIsIgnoredWithAWarning) {
    // This is valid JSON but not in the form the cache needs, so a successful parse alone must not
    // be enough to accept it.
    std::ofstream(dir.path() / RemoteConfig::kCacheFile) << R"({"fetched": {"a": 1}})";
    std::ofstream(dir.path() / "good.json") << kGoodBody;
    RemoteConfig rc(scheduler, Config("good.json"));
    EXPECT_TRUE(log.Contains(
        "[sdk.remote_config] the cached values are unreadable; starting without them"));
    // No part of the bad cache may be taken over. The later fetch brings the four usable values,
    // and no defaults are set that would add to the count.
    EXPECT_EQ(rc.Keys().size(), 0u);
    FetchGood(rc);
    EXPECT_EQ(rc.Keys().size(), 4u);
}

}  // namespace
}  // namespace wy::sdk::firebase
