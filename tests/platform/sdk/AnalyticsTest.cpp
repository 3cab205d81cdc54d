/*
 * Exercises the analytics sink, the two clients that write to it, the app dependency check,
 * messaging, the tracking prompt and the reading of settings. The clients turn each call into one
 * JSON line in a temporary file, which the tests read back and compare as text. Services with a
 * delay take an SdkScheduler, and test::Frames moves its time forward, so a test sets up its
 * object, runs frames past the configured delay and then looks at task states or recorded
 * callbacks. Expected entries such as "0.50 token" carry the engine time at which a callback ran.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "SdkTestUtil.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/sdk/AppsFlyerClient.h"
#include "platform/sdk/Firebase.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/TrackingConsent.h"
#include "testkit/Harness.h"

namespace wy::sdk {
namespace {

using Events = std::vector<std::string>;

// Splits on line feeds, and a final line feed adds no extra entry, so the size equals the number
// of records. A file that cannot be opened gives an empty list, the same as an empty file.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AnalyticsSink, WritesWhatTheClientsReceiveWithTypedValues) {
    wy::test::TempDir dir;
    // The "nested" directory does not exist yet, so Open has to create the missing parent before
    // the file.
    const auto file = dir.path() / "nested" / "analytics.jsonl";
    AnalyticsSink sink;
    double gameTime = 1.5;
    // The clock reads gameTime by reference at each record. Changing the variable later is enough
    // to move "game_time" from 1.5 to 2.25 in the lines that follow.
    sink.SetClock([&] { return gameTime; });
    firebase::Analytics analytics(sink);
    AppsFlyerClient appsFlyer(sink);

    analytics.LogEvent("before_open");  // nothing is written while the sink is closed
    ASSERT_TRUE(sink.Open(file));
    // The parameters cover each value type and must keep this order in the output. 1 << 40 is
    // 1099511627776, which no longer fits 32 bits. The quote and the line feed have to come out
    // escaped, or the record would break across two lines.
    analytics.LogEvent("level_start", {{"level", 3},
                                       {"level_name", "city_map"},
                                       {"ratio", 0.5},
                                       {"big", int64_t{1} << 40},
                                       {"quote", "a \"b\"\n"}});
    gameTime = 2.25;
    analytics.LogEvent("no_params");
    analytics.SetUserProperty("total_play", "12");
    // A property without a value is still recorded, with empty params, which sets it apart from
    // one whose value is an empty string.
    analytics.SetUserProperty("cleared", std::nullopt);
    appsFlyer.SendEvent("ad_inter",
                        {{"placement", "main"}, {"item", "default"}, {"internet", "wifi"}});
    // Switching collection off holds back events and user properties alike. Neither "while_off"
    // call may show up in the expected list, and they are not delivered later when collection
    // comes back on.
    analytics.SetAnalyticsCollectionEnabled(false);
    analytics.LogEvent("while_off", {{"x", 1}});
    analytics.SetUserProperty("while_off", "1");
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("FreeForm.Name", {{"Mixed", 1.0}});  // no rules of its own
    sink.Close();
    analytics.LogEvent("after_close");

    // The comparison covers the whole file in order, so an extra line fails it as much as a
    // missing one. "Mixed" has to read 1.0 and not 1, which shows that a double stays a double.
    EXPECT_EQ(
        ReadLines(file),
        (Events{
            R"({"service":"firebase","kind":"event","name":"level_start","params":{"level":3,"level_name":"city_map","ratio":0.5,"big":1099511627776,"quote":"a \"b\"\n"},"game_time":1.5})",
            R"({"service":"firebase","kind":"event","name":"no_params","params":{},"game_time":2.25})",
            R"({"service":"firebase","kind":"user_property","name":"total_play","params":{"value":"12"},"game_time":2.25})",
            R"({"service":"firebase","kind":"user_property","name":"cleared","params":{},"game_time":2.25})",
            R"({"service":"appsflyer","kind":"event","name":"ad_inter","params":{"placement":"main","item":"default","internet":"wifi"},"game_time":2.25})",
            R"({"service":"firebase","kind":"event","name":"FreeForm.Name","params":{"Mixed":1.0},"game_time":2.25})",
        }));

    // A reopened sink appends.
    ASSERT_TRUE(sink.Open(file));
    // Six lines were there before and this is the seventh. The event sent after Close is therefore
    // lost and not queued for the next Open. The sink is still open during the read, so a record
    // has to reach the file without waiting for Close.
    analytics.LogEvent("again");
    EXPECT_EQ(ReadLines(file).size(), 7u);
}

TEST(AnalyticsSink, AnUnwritablePathIsALogLineNotACrash) {
    wy::test::TempDir dir;
    LogCapture log;
    // A plain file stands where the path below needs a directory, so neither creating the parent
    // nor opening the sink can succeed.
    std::ofstream(dir.path() / "file") << "x";
    AnalyticsSink sink;
    EXPECT_FALSE(sink.Open(dir.path() / "file" / "analytics.jsonl"));
    EXPECT_TRUE(log.ContainsPart("[sdk.analytics] cannot open the analytics sink"));
    // There is nothing to compare here: the call only has to return normally on a sink whose Open
    // failed.
    firebase::Analytics(sink).LogEvent("dropped");
}

// A pipe in its place (with or without a reader) would block the writer: it is skipped.
TEST(AnalyticsSink, APipeInItsPlaceIsSkippedNotWaitedOn) {
    wy::test::TempDir dir;
    LogCapture log;
    const auto file = dir.path() / "analytics.jsonl";
    // This has to be fatal: without the pipe, Open would simply create a regular file and the
    // checks below would be about something else.
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    AnalyticsSink sink;
    // Opening a pipe for writing waits until someone reads from it, so the kind of file must be
    // known before the open. A regression here shows as a hanging test rather than a failed check.
    EXPECT_FALSE(sink.Open(file));
    EXPECT_TRUE(log.Contains("[sdk.analytics] " + file.string() +
                             " is not a regular file; analytics are not written"));
    firebase::Analytics(sink).LogEvent("dropped");
}

TEST(AppsFlyer, IdentifierIsStableAndTheUninstallTokenIsKeptOutOfTheSink) {
    wy::test::TempDir dir;
    LogCapture log;
    AnalyticsSink sink;
    ASSERT_TRUE(sink.Open(dir.path() / "a.jsonl"));
    AppsFlyerClient af(sink);
    const std::string id = af.GetAppsFlyerId();
    EXPECT_EQ(id, af.GetAppsFlyerId());
    // The identifier is 13 characters, a dash at index 13 and 19 more characters: 13 + 1 + 19 =
    // 33.
    ASSERT_EQ(id.size(), 33u);
    EXPECT_EQ(id[13], '-');
    EXPECT_FALSE(af.HasUninstallToken());
    // The client must remember that it has a token while the value itself goes neither to the
    // analytics file nor to the log. The sink is open at this point, so a leaked record would
    // reach the file.
    af.UpdateServerUninstallToken("secret-token-value");
    EXPECT_TRUE(af.HasUninstallToken());
    EXPECT_TRUE(ReadLines(dir.path() / "a.jsonl").empty());
    EXPECT_FALSE(log.ContainsPart("secret-token-value"));
}

TEST(FirebaseApp, DependencyCheckAnswersFromTheSettings) {
    struct Case {
        std::string setting;
        TaskStatus status;
        // Compared only when the task completes. In the "fault" and "never" rows it is a filler,
        // as those tasks have no result to read.
        firebase::DependencyStatus result;
    };
    using D = firebase::DependencyStatus;
    const std::vector<Case> cases{
        {"available", TaskStatus::Completed, D::Available},
        {"missing", TaskStatus::Completed, D::UnavailableMissing},
        {"update_required", TaskStatus::Completed, D::UnavailableUpdaterequired},
        {"nonsense", TaskStatus::Completed, D::UnavailableOther},
        {"fault", TaskStatus::Faulted, D::Available},
        {"never", TaskStatus::Pending, D::Available},
    };
    // Each case gets its own scheduler, so engine time starts again from zero and the 0.1 s delay
    // can be checked from both sides.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        SdkScheduler s;
        test::Frames f(s);
        firebase::FirebaseApp app(s, {c.setting, 0.1});
        auto task = app.CheckAndFixDependencies();
        // RunTo takes an absolute time and Run a duration. At 0.09 s the answer is not yet due,
        // and ten more seconds lead far past 0.1 s, so a task still pending then is one that never
        // answers.
        f.RunTo(0.09);
        EXPECT_EQ(task.Status(), TaskStatus::Pending);
        f.Run(10);
        EXPECT_EQ(task.Status(), c.status);
        if (c.status == TaskStatus::Completed) {
            EXPECT_EQ(task.Result(), c.result);
        }
    }
    EXPECT_STREQ(firebase::Name(D::UnavailableUpdaterequired), "UnavailableUpdaterequired");
}

TEST(Messaging, TokenArrivesOnAWorkerAndPermissionFollowsTheSettings) {
    LogCapture log;
    SdkScheduler s;
    test::Recorder rec(s);
    test::Frames f(s);
    firebase::Messaging messaging(s, {"granted", 0.3, 0.5});
    std::string token;
    // The token is written on the worker thread and read on the test's own thread, so both sides
    // take this lock.
    std::mutex m;
    // The handlers are connected before Start so that the token, due 0.5 s later, finds a
    // listener.
    messaging.TokenReceived.Connect([&](const std::string& t) {
        std::lock_guard lock(m);
        token = t;
        rec.Add("token");
    });
    messaging.MessageReceived.Connect(
        [&](const firebase::Message& msg) { rec.Add("message " + msg.data.at("k")); });
    auto permission = messaging.RequestPermission();
    messaging.Start();  // once per run
    f.RunTo(1.0);
    EXPECT_EQ(rec.Events(), (Events{"0.50 token"}));
    EXPECT_EQ(permission.Result(), firebase::AuthorizationStatus::Authorized);
    EXPECT_FALSE(rec.AnyOnMainThread());
    {
        std::lock_guard lock(m);
        EXPECT_GT(token.size(), 100u);
        // The token must not be empty for this to mean anything, which the length check above
        // ensures.
        EXPECT_FALSE(log.ContainsPart(token));
    }
    // Delivery goes through the scheduler too: called at 1.00, the handler runs in the next frame,
    // at 1.01.
    messaging.Deliver(firebase::Message{.data = {{"k", "v"}}});
    f.Run(0.01);
    EXPECT_EQ(rec.Events().back(), "1.01 message v");

    for (const auto& [setting, status] :
         std::vector<std::pair<std::string, TaskStatus>>{{"denied", TaskStatus::Completed},
                                                         {"fault", TaskStatus::Faulted},
                                                         {"never", TaskStatus::Pending}}) {
        // A new object per setting shares the scheduler, whose time simply goes on. One second is
        // longer than the 0.3 s delay, so only "never" may still be pending afterwards.
        firebase::Messaging other(s, {setting, 0.3, 0.5});
        auto t = other.RequestPermission();
        f.Run(1);
        EXPECT_EQ(t.Status(), status) << setting;
        if (setting == "denied") {
            EXPECT_EQ(t.Result(), firebase::AuthorizationStatus::Denied);
        }
    }
}

TEST(TrackingConsent, PromptOnlyWhereThePlatformHasOne) {
    SdkScheduler s;
    test::Recorder rec(s);
    test::Frames f(s);
    // With default settings there is no prompt and the status is Authorized from the start, yet
    // the callback is still posted and arrives in the first frame, at 0.01, not inside Request.
    TrackingConsent none(s, {});
    EXPECT_EQ(none.Status(), TrackingStatus::Authorized);
    none.Request([&](TrackingStatus st) { rec.Add(std::string("none ") + Name(st)); });
    // The prompt is required, will be answered with Denied, and takes 2 s. Until then the status
    // stays NotDetermined, even though the answer is already configured.
    TrackingConsent prompt(s, {true, TrackingStatus::Denied, 2.0});
    EXPECT_EQ(prompt.Status(), TrackingStatus::NotDetermined);
    prompt.Request([&](TrackingStatus st) { rec.Add(std::string("prompt ") + Name(st)); });
    f.RunTo(2.5);
    // The prompt has been answered by now, so this request gets the stored answer in the next
    // frame, at 2.51, and not after another 2 s at 4.50.
    prompt.Request([&](TrackingStatus st) { rec.Add(std::string("again ") + Name(st)); });
    f.Run(0.01);
    EXPECT_EQ(rec.Events(),
              (Events{"0.01 none Authorized", "2.00 prompt Denied", "2.51 again Denied"}));
    EXPECT_EQ(prompt.Status(), TrackingStatus::Denied);
}

TEST(SdkConfig, ReadsTheSettingsAndKeepsDefaultsForBadValues) {
    LogCapture log;
    // Good and bad values are mixed on purpose. Text in place of a number falls back to the
    // default, a rate above 1 is cut to 1, and an overlong delay is cut to 600 s, while the valid
    // neighbours in the same section are still taken.
    const auto settings = nlohmann::json::parse(R"({
      "sdk": {
        "internet": "none",
        "admob": {"fill_rate": 0.25, "latency_s": 1.5, "watch_s": "long", "show_fail_rate": 7},
        "ironsource": {"fill_rate": 0.0, "watch_s": 3, "init_never": true, "latency_s": 1e9},
        "firebase": {"dependencies": "missing", "remote_config": "http://127.0.0.1:1/rc",
                     "max_body_bytes": 2048, "max_redirects": "many"},
        "att": {"prompt": true, "answer": "maybe"}
      }})");
    const SdkConfig c = SdkConfigFromSettings(settings);
    EXPECT_EQ(c.internet, Internet::None);
    // The single "internet" setting has to reach each service's own configuration, since the
    // clients are given only their part.
    EXPECT_EQ(c.admob.internet, Internet::None);
    EXPECT_EQ(c.ironsource.internet, Internet::None);
    EXPECT_EQ(c.remote.internet, Internet::None);
    EXPECT_DOUBLE_EQ(c.admob.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(c.admob.latencyS, 1.5);
    EXPECT_DOUBLE_EQ(c.admob.watchS, 5.0);
    EXPECT_DOUBLE_EQ(c.admob.showFailRate, 1.0);
    EXPECT_DOUBLE_EQ(c.ironsource.fillRate, 0.0);
    EXPECT_DOUBLE_EQ(c.ironsource.watchS, 3.0);
    EXPECT_DOUBLE_EQ(c.ironsource.latencyS, 600.0);  // a run held for ever is no simulation
    EXPECT_TRUE(log.Contains(
        "[sdk] setting sdk.ironsource.latency_s 1000000000 is longer than 600 s; using 600 s"));
    EXPECT_TRUE(c.ironsource.initNeverCompletes);
    EXPECT_EQ(c.firebaseApp.dependencies, "missing");
    EXPECT_EQ(c.remote.source, "http://127.0.0.1:1/rc");
    EXPECT_EQ(c.remote.maxBodyBytes, 2048u);
    EXPECT_EQ(c.remote.maxRedirects, 3);
    EXPECT_TRUE(c.tracking.promptRequired);
    // "maybe" is not a known answer, so the default Authorized stays while the valid "prompt"
    // beside it is still applied.
    EXPECT_EQ(c.tracking.answer, TrackingStatus::Authorized);
    EXPECT_TRUE(log.Contains("[sdk] setting sdk.admob.watch_s is not a number; using the default"));
    EXPECT_TRUE(log.Contains(
        "[sdk] setting sdk.firebase.max_redirects is not an integer; using the default"));

    wy::test::TempDir root;
    // The base directory is expected to be the parent of the resource root, here the temporary
    // directory above "assets".
    Resources::SetRoot(root.path() / "assets");
    Settings::Clear();
    Settings::Set("sdk.ironsource.fill_rate", 0.5);
    const SdkConfig current = SdkConfigFromCurrentSettings();
    // Resources and Settings are shared by the whole process, so both are put back before the
    // checks and later tests do not see these values.
    Resources::ResetRoot();
    Settings::Clear();
    EXPECT_DOUBLE_EQ(current.ironsource.fillRate, 0.5);
    EXPECT_EQ(current.remote.baseDir, root.path());

    // A JSON array has no "sdk" section to look up. It must give plain defaults and not an
    // exception.
    const SdkConfig empty = SdkConfigFromSettings(nlohmann::json::array());
    EXPECT_EQ(empty.internet, Internet::Wifi);
    EXPECT_DOUBLE_EQ(empty.admob.fillRate, 1.0);
}

}  // namespace
}  // namespace wy::sdk
