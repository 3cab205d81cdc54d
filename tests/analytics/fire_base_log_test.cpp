/*
 * Checks that each FireBaseLog call leaves one event in the sink and one readable line in the log.
 * The first test starts the front and walks through a table of calls, comparing the newest sink
 * line after each one. The second leaves the front out and shows that the log line does not depend
 * on the event being accepted.
 */
#include <gtest/gtest.h>

#include "analytics/AnalyticsHarness.h"
#include "game/session/FireBaseLog.h"

namespace wy {
namespace {

using nlohmann::json;

class GameEvents : public test::AnalyticsHarness {};

TEST_F(GameEvents, EveryMomentSendsItsEventAndLogLine) {
    StartServices();
    StartFront();
    struct Case {
        // Kept as a callable so that building the table sends nothing; each call runs inside the
        // loop, where its effect can be counted.
        std::function<void()> call;
        const char* event;
        // JSON text that is parsed and compared as a whole object, so an extra or missing
        // parameter fails while key order does not matter.
        const char* params;
        const char* line;
    };
    // Two styles of parameters meet here. The ts_ events carry text in the front's form, so
    // MonsterTruck becomes monster_truck and level 3 becomes "3". The earn, spend and level_up
    // events keep names such as CompleteX3 as given and send numbers as numbers. The log line
    // shows the caller's own spelling in both styles.
    const std::vector<Case> cases = {
        {[] { FireBaseLog::LogLevelStart(3, "MonsterTruck"); }, "ts_level_3_start",
         R"({"namecar":"monster_truck"})", "Ts_Level_start  level: 3 nameCar: MonsterTruck"},
        {[] { FireBaseLog::LogLevelStartAll(3); }, "ts_level_all_start", R"({"level":"3"})",
         "Ts_Level_all_start  level: 3"},
        {[] { FireBaseLog::LogLevelWin(3, "Sedan"); }, "ts_level_3_win", R"({"namecar":"sedan"})",
         "Ts_Level_win  level: 3 nameCar: Sedan"},
        {[] { FireBaseLog::LogLevelWinAll(3); }, "ts_level_all_win", R"({"level":"3"})",
         "Ts_Level_all_win_all  level: 3"},
        {[] { FireBaseLog::LogHomeClick("BuyVehicleAds"); }, "ts_screen_home_click",
         R"({"button":"buy_vehicle_ads"})", "Ts_Home_Click  Button: BuyVehicleAds"},
        {[] { FireBaseLog::LogWinClick("VideoX3"); }, "ts_screen_win_click",
         R"({"button":"video_x3"})", "Ts_win_Click  Button: VideoX3"},
        {[] { FireBaseLog::LogBuyCar(2); }, "ts_buycar", R"({"buycar":"2"})", "Ts_Buy_Car  Car: 2"},
        {[] { FireBaseLog::LogBuyCrusher(1); }, "ts_buycrusher", R"({"buycrusher":"1"})",
         "Ts_Buy_Crusher  Crusher: 1"},
        {[] { FireBaseLog::LogUpgradeCar(4, UpVehicleType::Speed); }, "ts_upgradecar",
         R"({"upgradecar":"4","upvehicletype":"speed"})", "Ts_UpgradeCar  Car: 4"},
        {[] { FireBaseLog::LogUpgradeCrusher(0); }, "ts_upgradecrusher",
         R"({"upgradecrusher":"0"})", "Ts_UpgradeCrusher  Crusher: 0"},
        {[] { FireBaseLog::LogEarnMoney("CompleteX3", 240); }, "earn_virtual_currency",
         R"({"value":240,"virtual_currency_name":"CompleteX3"})",
         "Ts_Earn_Coins  number: 240 position: CompleteX3"},
        {[] { FireBaseLog::LogSpendMoney("UpgradeHpCar1", 300); }, "spend_virtual_currency",
         R"({"value":300,"virtual_currency_name":"UpgradeHpCar1"})",
         "Ts_Spend_Coins  number: 300 position: UpgradeHpCar1"},
        {[] { FireBaseLog::LogLevelUp(5, "Sedan"); }, "level_up",
         R"({"character":"Sedan","level":5})", "Ts_Level_up  level: 5 nameCar: Sedan"},
    };
    // Counts from whatever the start sequence may have left, so the loop measures only its own
    // calls.
    size_t seen = SinkLines().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        c.call();
        auto lines = SinkLines();
        // Exactly one new line per call. The assertion is fatal because the back() calls below
        // need a sink that is not empty.
        ASSERT_EQ(lines.size(), seen + 1);
        seen = lines.size();
        EXPECT_EQ(lines.back()["name"], c.event);
        EXPECT_EQ(lines.back()["params"], json::parse(c.params));
        // The log is not cleared between cases; that works because each case expects a different
        // line.
        EXPECT_TRUE(log.Contains(c.line));
    }
}

TEST_F(GameEvents, LogLineIsWrittenEvenWhenTheEventIsDropped) {
    StartServices();
    // The services exist but no front was created, so the front's entry points log "[Firebase]
    // NULL" and drop the event, for the ts_ style and the currency style alike.
    FireBaseLog::LogBuyCar(2);
    FireBaseLog::LogEarnMoney("Complete", 10);
    EXPECT_TRUE(log.Contains("Ts_Buy_Car  Car: 2"));
    EXPECT_TRUE(log.Contains("Ts_Earn_Coins  number: 10 position: Complete"));
    EXPECT_TRUE(log.Contains("[Firebase] NULL"));
    EXPECT_TRUE(SinkLines().empty());
}

}  // namespace
}  // namespace wy
