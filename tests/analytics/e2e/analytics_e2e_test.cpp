// What a headless run of three levels leaves in the analytics sink, with and without the debug
// mode.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/PlayerPrefs.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

// Plays the real game binary in a child process and returns the parsed sink lines. std::system
// waits for the process to end, so both files are read after the game has stopped writing. The
// checks are EXPECT because gtest's fatal assertions need a function that returns void.
std::vector<nlohmann::json> PlayThreeLevels(const test::TempDir& dir) {
    const std::string cmd = std::string(WY_GAME_BINARY) + " --headless --autoplay --levels 1-3" +
                            " --seed 7 --data-dir " + dir.str() + " --summary " + dir.str() +
                            "/summary.json 2>" + dir.str() + "/stderr.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream summary(dir.path() / "summary.json");
    // Parsing throws when the summary is absent or malformed, so a run that wrote none fails the
    // test here.
    EXPECT_EQ(nlohmann::json::parse(summary)["levels_completed"], 3);
    std::vector<nlohmann::json> lines;
    std::ifstream in(dir.path() / "analytics.jsonl");
    // Blank lines are skipped because the parser throws on empty input.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// A set drops order and repeats: a name sent ten times still counts as 1. Lines of services other
// than firebase are left out.
std::set<std::string> Names(const std::vector<nlohmann::json>& lines, const std::string& kind) {
    std::set<std::string> out;
    for (auto& l : lines)
        if (l["service"] == "firebase" && l["kind"] == kind) out.insert(l["name"]);
    return out;
}

TEST(AnalyticsEndToEnd, ThreeLevelsReportTheGameAndAdEvents) {
    test::TempDir dir;
    const auto lines = PlayThreeLevels(dir);
    const auto events = Names(lines, "event");
    for (const char* name :
         {"ts_level_1_start", "ts_level_2_start", "ts_level_3_start", "ts_level_all_start",
          "ts_level_1_win", "ts_level_3_win", "ts_level_all_win", "earn_virtual_currency",
          "level_up", "dofetchremotedata_success", "ad_inter_showsuccess", "ad_reward_showsuccess",
          "ad_impression"})
        EXPECT_EQ(events.count(name), 1u) << name;
    const auto properties = Names(lines, "user_property");
    for (const char* name :
         {"is_new", "version_install", "version_current", "ad_interstitial", "total_play"})
        EXPECT_EQ(properties.count(name), 1u) << name;
    // One new play for every level started from the menu or the completion screen.
    std::vector<std::string> plays;
    // Collected in a vector, not through Names, because here order and repeats matter: a play
    // counted twice would show as an extra entry.
    for (auto& l : lines)
        if (l["kind"] == "user_property" && l["name"] == "total_play")
            plays.push_back(l["params"]["value"]);
    EXPECT_EQ(plays, (std::vector<std::string>{"1", "2", "3"}));
    // Everything goes out lower-cased, as the front sends it.
    for (auto& l : lines) {
        const std::string name = l["name"];
        // Looks at ASCII capitals only, on the lines of every service.
        for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
    }
    for (auto& l : lines) {
        if (l["name"] == "ts_level_all_start") {
            // The level number travels as text, such as "1", not as a JSON number.
            EXPECT_TRUE(l["params"]["level"].is_string());
        }
    }
}

TEST(AnalyticsEndToEnd, DebugModeSendsNothingToAnalytics) {
    test::TempDir dir;
    // The flag is stored in the directory that the game will use, and the preferences are closed
    // before the child process starts, so the debug mode is already on at its launch.
    PlayerPrefs::Open(dir.path());
    PlayerPrefs::SetInt("DebugModeIsOn", 1);
    PlayerPrefs::Close();
    const auto lines = PlayThreeLevels(dir);
    // Only the firebase lines have to be absent. PlayThreeLevels still requires a clean exit and
    // three completed levels, so an aborted run cannot pass as silence.
    EXPECT_TRUE(Names(lines, "event").empty());
    EXPECT_TRUE(Names(lines, "user_property").empty());
}

}  // namespace
}  // namespace wy
