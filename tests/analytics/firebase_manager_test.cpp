/*
 * Exercises the Firebase front from creation to destruction on simulated services. The start
 * sequence checks dependencies, then brings up Analytics, the optional remote defaults and
 * Messaging, and each stage records its own status. Events pass only once Analytics is initialized
 * and the debug mode is off; names and values are rewritten on the way to the sink. The statuses
 * are static and belong to the class, not to one front object, so a test that starts the front
 * repeatedly has to reset them itself.
 */
#include <gtest/gtest.h>

#include "analytics/AnalyticsHarness.h"

namespace wy {
namespace {

using nlohmann::json;
using test::AnalyticsHarness;

class FirebaseFront : public AnalyticsHarness {};

TEST_F(FirebaseFront, StartSequenceBringsEveryServiceUp) {
    StartServices();
    // Defaults that are not empty make the remote step run. No fetch happens here, so RemoteStatus
    // stops at Completed.
    StartFront({{"timePlayToShowAd", 15.0}, {"InterStart", int64_t{1}}});
    EXPECT_EQ(FirebaseManager::Status(), FirebaseStatus::Available);
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Completed);
    EXPECT_EQ(FirebaseManager::MessageStatus, FirebaseStatus::Completed);
    for (const char* line :
         {"[Firebase] CheckDependencies: Checking", "[Firebase] CheckDependencies: Available",
          "[Firebase] Analytics Initialized", "[Firebase] RemoteConfig SetDefaultsAsync Completed",
          "[Firebase] Messaging RequestPermissionAsync Completed"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // The key is known from the installed defaults alone.
    EXPECT_TRUE(FirebaseManager::RemoteHasKey("timePlayToShowAd"));

    // A second run after full success changes nothing.
    log.Clear();
    // The log was cleared so that lines of the first run cannot count. The new defaults passed
    // here do not bring the dependency check back.
    ASSERT_TRUE(Run(FirebaseManager::DoCheckStatus({{"x", true}}, 2.5)));
    EXPECT_FALSE(log.ContainsPart("CheckDependencies"));
}

TEST_F(FirebaseFront, EmptyDefaultsSkipTheRemoteStep) {
    StartServices();
    StartFront();
    // The remote step is left out, not failed: its status keeps the initial value, and Messaging,
    // which comes after it, still completes.
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Initialing);
    EXPECT_FALSE(log.Contains("[Firebase] RemoteConfig Initialing"));
    EXPECT_EQ(FirebaseManager::MessageStatus, FirebaseStatus::Completed);
}

// Walks through three outcomes of the dependency check: a reported problem, a failed task, and no
// answer at all. In each of them the later stages must keep their initial statuses.
TEST_F(FirebaseFront, FailedOrSilentDependencyCheckStartsNothing) {
    struct Case {
        const char* dependencies;
        const char* line;
    };
    // The "never" case has no line to expect, because a check that does not answer reports
    // nothing; only the time-out ends it.
    for (const Case& c :
         {Case{"missing", "[Firebase] CheckDependencies: UnavailableMissing"},
          Case{"fault", "[Firebase] CheckDependencies: task NULL"}, Case{"never", nullptr}}) {
        SCOPED_TRACE(c.dependencies);
        // The statuses outlive an iteration, so without this the second case would start from what
        // the first one left behind.
        FirebaseManager::classState.Reset();
        log.Clear();
        sdk::SdkConfig config;
        config.firebaseApp.dependencies = c.dependencies;
        StartServices(config);
        MainThreadDispatcher::Ensure();
        // A front still registered from the previous case has to go first, since a second front
        // destroys itself while another lives. The frame that follows lets the destruction finish
        // before Ensure makes a new one.
        if (auto* live = FirebaseManager::Instance()) Destroy(&live->gameObject());
        RunFrames(1);
        FirebaseManager::Ensure();
        // The sequence ends by its time-out at the latest.
        ASSERT_TRUE(Run(FirebaseManager::DoCheckStatus({{"k", true}}, 1.0), 3.0));
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        }
        EXPECT_EQ(FirebaseManager::Status(), FirebaseStatus::Checking);
        EXPECT_EQ(FirebaseManager::AnalyticStatus, FirebaseStatus::Initialing);
        EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Initialing);
        EXPECT_EQ(FirebaseManager::MessageStatus, FirebaseStatus::Initialing);

        FirebaseManager::LogEvent("Level.Start");
        // The warning names the current status and the event as the caller wrote it, before any
        // renaming.
        EXPECT_TRUE(log.Contains("[Firebase] AnalyticStatus: Initialing Level.Start"));
        EXPECT_TRUE(SinkLines().empty());
        // Ends this case's services before the next set is built. Assigning over them in
        // StartServices would construct the new set while the old one was still alive.
        services.reset();
    }
}

TEST_F(FirebaseFront, NotReadyDropsEventsWithAWarning) {
    StartServices();
    // Two different refusals follow: with no front at all the log says NULL, and with a front that
    // has not been started it names the Analytics status.
    FirebaseManager::LogEvent("early");
    EXPECT_TRUE(log.Contains("[Firebase] NULL"));
    FirebaseManager::Ensure();
    FirebaseManager::LogEvent("early");
    FirebaseManager::LogLevelUp(2, "Sedan");
    FirebaseManager::SetUser("is_new", true);
    EXPECT_TRUE(log.Contains("[Firebase] AnalyticStatus: Initialing early"));
    EXPECT_EQ(log.Count("[Firebase] AnalyticStatus: Initialing"), 2u);
    // Gives queued work a chance to run, so that an event merely delayed would show up in the sink
    // and fail the check.
    RunFrames(5);
    EXPECT_TRUE(SinkLines().empty());
    // Creating the front does not start the check; the status moves on only once DoCheckStatus
    // runs.
    EXPECT_EQ(FirebaseManager::Status(), FirebaseStatus::UnAvailable);
}

TEST_F(FirebaseFront, EventNamesAndValuesFollowTheServiceRules) {
    StartServices();
    StartFront();
    // The dot in the name becomes an underscore and keys are just lower-cased, so LevelName gives
    // levelname. Text values are split at capitals as well, so CityMap gives city_map.
    FirebaseManager::LogEvent("Level.Start", {{"LevelName", "CityMap"}, {"Coins", 25}});
    // A name of 40 letters is cut to 32. The value is 1099511627776, too large for 32 bits, and
    // must still arrive as an integer.
    FirebaseManager::LogEvent(std::string(40, 'A') + "", {{"Big", int64_t{1} << 40}});
    // One event covers the value rules. Text that already has an underscore stays as it is,
    // capitals included; a bool becomes the text "True"; absent values and nameless parameters are
    // dropped; the dotless Turkish i becomes a plain i. The two fractions, 0.5 and 2.25, are exact
    // in binary, so float and double compare equal to the JSON without a tolerance.
    FirebaseManager::LogEvent("Values", {{"Under", "Mixed_Case"},
                                         {"Camel", "MixedCase"},
                                         {"Caps", "ADMOB"},
                                         {"Flag", true},
                                         {"Ratio", 0.5f},
                                         {"Exact", 2.25},
                                         {"Absent", AnalyticsValue()},
                                         {"", "nameless"},
                                         {"Turk", "K\xC4\xB1rm\xC4\xB1z\xC4\xB1"}});
    FirebaseManager::LogEvent("T\xC4\xB1r.Name");
    FirebaseManager::LogEvent("");
    EXPECT_TRUE(log.Contains("eventName IsNullOrEmpty"));

    auto lines = SinkLines();
    // Five calls were made, but the one with the empty name is refused with a log line, which
    // leaves four.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["name"], "level_start");
    EXPECT_EQ(lines[0]["params"], json::parse(R"({"levelname":"city_map","coins":25})"));
    EXPECT_EQ(lines[0]["service"], "firebase");
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[1]["name"], std::string(32, 'a'));
    EXPECT_TRUE(lines[1]["params"]["big"].is_number_integer());
    const json& v = lines[2]["params"];
    EXPECT_EQ(v, json::parse(R"({"under":"Mixed_Case","camel":"mixed_case","caps":"a_d_m_o_b",
        "flag":"True","ratio":0.5,"exact":2.25,"turk":"kirmizi"})"));
    EXPECT_TRUE(v["ratio"].is_number_float());
    EXPECT_EQ(lines[3]["name"], "tir_name");
    EXPECT_TRUE(log.Contains("[Firebase] LogEvent: level_start"));
}

// These events skip the text conversion of LogEvent: MonsterTruck and "Level 3" arrive unchanged.
TEST_F(FirebaseFront, StandardEventsCarryTypedParameters) {
    StartServices();
    StartFront();
    FirebaseManager::LogLevelUp(3, "MonsterTruck");
    // Completing a level is reported as level_up too. The two differ in the type of the level, a
    // number from LogLevelUp and text from LogLevelComplete.
    FirebaseManager::LogLevelComplete("Level 3", "MonsterTruck");
    FirebaseManager::LogEarnVirtualCurrency(120, "Complete");
    FirebaseManager::LogSpendVirtualCurrency(500, "UpgradeBuyCar2");
    // Each tutorial call sends two events, begin or complete first and then a step event built
    // from the first and third arguments, so six calls give eight names.
    FirebaseManager::LogTutorial(0, false, 3);
    FirebaseManager::LogTutorial(3, true, 3);
    std::vector<std::string> names;
    for (auto& l : SinkLines()) names.push_back(l["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "level_up", "level_up", "earn_virtual_currency", "spend_virtual_currency",
                         "tutorial_begin", "tutotial_0_3", "tutorial_complete", "tutotial_3_3"}));
    auto lines = SinkLines();
    EXPECT_EQ(lines[0]["params"], json::parse(R"({"character":"MonsterTruck","level":3})"));
    EXPECT_EQ(lines[1]["params"], json::parse(R"({"character":"MonsterTruck","level":"Level 3"})"));
    EXPECT_EQ(lines[3]["params"],
              json::parse(R"({"value":500,"virtual_currency_name":"UpgradeBuyCar2"})"));
}

TEST_F(FirebaseFront, DebugModeSilencesEveryEventAndProperty) {
    StartServices();
    StartFront();
    DebugMode::IsOn(true);
    log.Clear();
    FirebaseManager::LogEvent("Level.Start", {{"Coins", 25}});
    FirebaseManager::LogLevelUp(1, "Sedan");
    FirebaseManager::LogEarnVirtualCurrency(10, "Complete");
    // The profile reports its properties on the client directly.
    services->Analytics().SetUserProperty("total_play", "1");
    RunFrames(2);
    EXPECT_TRUE(SinkLines().empty());
    EXPECT_FALSE(log.ContainsPart("[Firebase] LogEvent: "));

    DebugMode::IsOn(false);
    FirebaseManager::LogEvent("after");
    services->Analytics().SetUserProperty("total_play", "2");
    auto lines = SinkLines();
    // Only the two calls made after switching off arrive. What was dropped in debug mode is not
    // kept and sent later.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "after");
    EXPECT_EQ(lines[1]["kind"], "user_property");
}

TEST_F(FirebaseFront, DebugModeStoredAtLaunchSilencesPropertiesBeforeAnalyticsStarts) {
    StartServices();
    // Stored before the front exists, as it would be at a launch with the debug mode left on.
    PlayerPrefs::SetInt("DebugModeIsOn", 1);
    FirebaseManager::Ensure();
    // The data root reports its properties while it loads, before the start sequence.
    services->Analytics().SetUserProperty("is_new", "True");
    // The start sequence still completes in debug mode, since StartFront requires Analytics to be
    // initialized; it just must not reopen the sink.
    StartFront();
    services->Analytics().SetUserProperty("version_current", "1");
    EXPECT_TRUE(SinkLines().empty());
}

TEST_F(FirebaseFront, UserPropertiesAndStatusLog) {
    StartServices();
    StartFront();
    FirebaseManager::SetUser("ab_testing", "B");
    FirebaseManager::SetUser("total_play", int64_t{7});
    // An absent value sends nothing, so three calls leave two lines.
    FirebaseManager::SetUser("nothing", AnalyticsValue());
    EXPECT_TRUE(log.Contains("[Firebase] SetUser: ab_testing property: B"));
    EXPECT_TRUE(log.Contains("[Firebase] SetUser: total_play property: 7"));
    auto lines = SinkLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["kind"], "user_property");
    // Property values are text in the sink, so the number 7 arrives as "7".
    EXPECT_EQ(lines[1]["params"]["value"], "7");

    // The front obtains the configuration text through this hook and prints it as the last line of
    // the status dump.
    FirebaseManager::gameConfigJson = [] { return std::string(R"({"adShowFromLevel":4})"); };
    FirebaseManager::LogStatus();
    // The remote status is still Initialing because StartFront was given no defaults.
    EXPECT_TRUE(log.Contains(
        "------------------\nFirebase Status: Available\nAnalytic Status: Initialized\nRemote "
        "Status: Initialing\nMessage Status: Completed\n{\"adShowFromLevel\":4}"));
}

TEST_F(FirebaseFront, IdentifiersOnlyOnceTheProfileExistsAndCatalogueItems) {
    StartServices();
    StartFront();
    bool profile = false;
    // The hook reads the local variable by reference, so changing it later changes what the front
    // sees without installing the hook again.
    FirebaseManager::profileExists = [&] { return profile; };
    FirebaseManager::SetUserId();
    EXPECT_TRUE(SinkLines().empty());

    profile = true;
    FirebaseManager::SetUserId();
    const std::string af = services->AppsFlyer().GetAppsFlyerId();
    // One SetUserId call sends the identifiers together in one event and then the AppsFlyer and
    // ironSource ones again as events of their own.
    auto ids = SinkEvents("set_user_property");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0]["params"]["appsflyer_id"], af);
    EXPECT_EQ(ids[0]["params"]["advertising_id"], "");
    EXPECT_EQ(SinkEvents("appsflyer_id").size(), 1u);
    EXPECT_EQ(SinkEvents("ironSource_id").size(), 1u);
    EXPECT_TRUE(log.ContainsPart("SetUserId: user_id: "));
    EXPECT_TRUE(log.ContainsPart(" appsflyer_id: " + af + " advertising_id: "));

    // An item is flattened into event parameters under the LogEvent rules: the id is lower-cased
    // and the two flags become the texts "True" and "False".
    FirebaseManager::LogItem("Item.Buy", {"Wheel01", true, false});
    auto item = SinkEvents("item_buy");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0]["params"],
              json::parse(R"({"itemdd":"wheel01","isowner":"True","isunlocked":"False"})"));
}

TEST_F(FirebaseFront, MessagingTokenGoesToAttributionButNeverToTheLog) {
    StartServices();
    StartFront();
    // The token arrives some time after the start sequence has ended, so the test has to let
    // frames run until it appears.
    ASSERT_TRUE(RunUntil([] { return !FirebaseManager::FirebaseToken().empty(); }, 3));
    const std::string token = FirebaseManager::FirebaseToken();
    EXPECT_TRUE(services->AppsFlyer().HasUninstallToken());
    EXPECT_TRUE(log.Contains("[Firebase] On Token Received:\n"));
    // Searches every log line and every sink line for the token itself. The heading above is
    // logged, but the value must not follow it.
    for (const auto& line : log.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    for (const auto& line : SinkLines()) EXPECT_EQ(line.dump().find(token), std::string::npos);

    sdk::firebase::Message m;
    m.messageId = "m-1";
    services->Messaging().Deliver(m);
    // Delivery reaches the front over the following frames, so the stored message is awaited, not
    // read at once.
    ASSERT_TRUE(RunUntil([] { return FirebaseManager::FirebaseMessage().has_value(); }, 1));
    EXPECT_EQ(FirebaseManager::FirebaseMessage()->messageId, "m-1");
}

TEST_F(FirebaseFront, FailedTaskLogsEveryInnerError) {
    StartServices();
    auto task = sdk::Task<sdk::Unit>::Pending(services->Scheduler());
    // A task that is still pending maps to Initialing, so a caller can tell "not finished" from
    // the three ways a task ends. No front is needed for this call.
    EXPECT_EQ(FirebaseManager::LogTaskCompletion(task, "op"), FirebaseStatus::Initialing);
    // Two inner errors, to show that the report does not stop at the first. The named one is
    // logged as Error.Throttled followed by its message.
    task.Fault({{1, "Throttled", "too many fetches"}, {2, "", "plain"}});
    EXPECT_EQ(FirebaseManager::LogTaskCompletion(task, "op"), FirebaseStatus::Faulted);
    EXPECT_TRUE(log.Contains("op Encounted an error"));
    EXPECT_TRUE(log.Contains("Error.Throttled: too many fetches"));
    EXPECT_TRUE(log.Contains("plain"));
    auto cancelled = sdk::Task<sdk::Unit>::Pending(services->Scheduler());
    cancelled.Cancel();
    EXPECT_EQ(FirebaseManager::LogTaskCompletion(cancelled, "op"), FirebaseStatus::Canceled);
    EXPECT_TRUE(log.Contains("op Canceled"));
}

TEST_F(FirebaseFront, SecondFrontDestroysItself) {
    StartServices();
    auto& first = FirebaseManager::Ensure();
    auto* go = GameObject::Create("FirebaseManager copy");
    go->AddComponent<FirebaseManager>();
    // The newcomer removes its whole object, not just the component, and the frames let that
    // happen before the lookups below.
    RunFrames(2);
    EXPECT_EQ(FirebaseManager::Instance(), &first);
    EXPECT_EQ(GameObject::Find("FirebaseManager copy"), nullptr);
    Destroy(&first.gameObject());
    RunFrames(1);
    // Destroying the live front leaves Faulted behind, which differs from the UnAvailable of a
    // front that was never started.
    EXPECT_EQ(FirebaseManager::Status(), FirebaseStatus::Faulted);
}

}  // namespace
}  // namespace wy
