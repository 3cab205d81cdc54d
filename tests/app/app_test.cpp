// The wreckyard command end to end: boot, summary, command-line and settings errors.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "GameRun.h"
#include "app/Options.h"
#include "platform/Time.h"

namespace wy {
namespace {

using test::ReadJson;
using test::RunGame;

TEST(AppTest, HeadlessBootWritesTheSummary) {
    test::TempDir dir;
    auto r = RunGame(
        "--headless --data-dir " + dir.str() + " --summary " + dir.str() + "/s.json --frames 3000",
        dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto s = ReadJson(dir.str() + "/s.json");
    for (const char* key : {"levels_played", "levels_completed", "coins", "level_open",
                            "game_seconds", "wall_seconds", "frames"})
        EXPECT_TRUE(s.contains(key)) << key;
    // The 50.0 s in the sum below are these 3000 frames at 1/60 s each; taking off the 5 s the ad
    // holds game time leaves the expected 45 s.
    EXPECT_EQ(s["frames"], 3000);
    // Untouched, the splash shows its opening interstitial (game time stands still for its 5 s)
    // and closes the year question after its 30 s countdown; the menu follows.
    EXPECT_NEAR(s["game_seconds"].get<double>(), 50.0 - 5.0, 1e-4);
    EXPECT_EQ(s["ads"]["inter_shown"], 1);
    EXPECT_NE(r.err.find("StateChanged: None --> Main"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.db"));
}

// Expects one complete JSON value per line: a blank or broken line makes parse throw, which fails
// the calling test. A file that cannot be opened gives an empty list instead, so callers have to
// check for that themselves.
std::vector<nlohmann::json> ReadJsonLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The per-level results and the events file tell the same story, and it adds up: coins earned
// less coins spent is the balance, purchases cost what was spent, the ads match the counters.
TEST(AppTest, RunResultsAddUpWithAndWithoutShopping) {
    for (bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "shopping" : "never shopping");
        // A new data folder for each pass: the sums below only hold if the run starts with no
        // coins and no earlier purchases.
        test::TempDir dir;
        // The unnamed stream is destroyed at the end of this statement, so the settings are
        // flushed and closed before the game opens them.
        std::ofstream(dir.path() / "bot.json") << nlohmann::json{{"bot", {{"shop", shop}}}};
        auto r = RunGame("--headless --autoplay --levels 1-3 --log-level warning --data-dir " +
                             dir.str() + " --settings " + dir.str() + "/bot.json --summary " +
                             dir.str() + "/s.json --events " + dir.str() + "/e.jsonl",
                         dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto s = ReadJson(dir.str() + "/s.json");
        EXPECT_EQ(s["levels_completed"], 3);
        EXPECT_EQ(s["bot"]["shop"], shop);
        const auto& levels = s["level_results"];
        // Has to stop the test on a mismatch: the loop indexes a const JSON array, where reading
        // past the end is undefined behaviour.
        ASSERT_EQ(levels.size(), 3u);
        int earned = 0, spent = 0, inter = 0, reward = 0;
        for (int i = 0; i < 3; ++i) {
            const auto& l = levels[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(l["level"], i + 1);
            EXPECT_EQ(l["completed"], true);
            EXPECT_GT(l["checkpoints_total"].get<int>(), 0);
            EXPECT_EQ(l["checkpoints"], l["checkpoints_total"]) << "a finished level passed all";
            EXPECT_GT(l["game_seconds"].get<double>(), 5);
            EXPECT_GT(l["coins_earned"].get<int>(), 0);
            // Shopping is already paid for when coins_before is taken. With 100 coins, 40 spent
            // and then 50 earned, the level reports 60 before and 110 after, and the 40 appears
            // only in coins_spent.
            EXPECT_EQ(l["coins_after"].get<int>() - l["coins_before"].get<int>(),
                      l["coins_earned"].get<int>())
                << "the level's own coins come after the garage visit before it";
            earned += l["coins_earned"].get<int>();
            spent += l["coins_spent"].get<int>();
            inter += l["ads_shown"]["inter"].get<int>();
            reward += l["ads_shown"]["reward"].get<int>();
        }
        EXPECT_EQ(earned - spent, s["coins"].get<int>());
        EXPECT_EQ(inter, s["ads"]["inter_shown"].get<int>());
        EXPECT_EQ(reward, s["ads"]["reward_shown"].get<int>());
        int paid = 0;
        for (const auto& p : s["purchases"]) paid += p["price"].get<int>();
        EXPECT_EQ(paid, spent);
        // Keeps the sums from passing emptily: with shopping on, three levels have to bring in
        // enough for at least one purchase, and with it off nothing may be bought.
        if (shop)
            EXPECT_GT(spent, 0);
        else
            EXPECT_EQ(spent, 0);

        auto events = ReadJsonLines(dir.str() + "/e.jsonl");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front()["event"], "run_start");
        EXPECT_EQ(events.back()["event"], "run_end");
        std::vector<nlohmann::json> ends;
        size_t purchases = 0;
        for (auto& e : events) {
            // The comparison adds 1 for a purchase event and 0 for any other.
            purchases += e["event"] == "purchase";
            if (e["event"] == "ad_shown") {  // the shipped settings hold every ad for 5 s
                EXPECT_NEAR(e["watch_s"].get<double>(), 5.0, 0.05) << e.dump();
            }
            // Comes last in the loop body because it removes the event name that the checks above
            // read. Without the name and "t", what remains should be exactly the level's entry in
            // the summary.
            if (e["event"] == "level_end") {
                e.erase("event");
                e.erase("t");
                ends.push_back(e);
            }
        }
        // Compares whole objects in order, so a field added to the level_end event but not to
        // level_results, or the reverse, fails here.
        EXPECT_EQ(nlohmann::json(ends), levels);
        EXPECT_EQ(purchases, s["purchases"].size());
    }
}

TEST(AppTest, UnparsableSettingsStopWithTheFileAndPosition) {
    test::TempDir dir;
    std::ofstream(dir.path() / "bad.json") << "{\n  \"sdk\": [1,\n";
    auto r = RunGame(
        "--headless --data-dir " + dir.str() + " --settings " + dir.str() + "/bad.json", dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
}

TEST(AppTest, AnEventsFileThatCannotBeWrittenStopsStartUp) {
    test::TempDir dir;
    auto r = RunGame(
        "--headless --data-dir " + dir.str() + " --events " + dir.str() + "/no/such/folder/e.jsonl",
        dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Cannot write the events file " + dir.str() + "/no/such/folder/e.jsonl"),
              std::string::npos)
        << r.err;
}

// A screen asset that does not parse, or lacks an element a screen binds, stops start-up with
// one line naming the file and the element.
TEST(AppTest, ABadScreenAssetStopsStartUpWithTheFileAndTheElement) {
    namespace fs = std::filesystem;
    // `edit` damages the asset's text in place; `says` is what the error output has to begin with.
    struct Case {
        const char* file;
        std::function<void(std::string&)> edit;
        const char* says;
    };
    const std::vector<Case> cases{
        {"UI/Pause.json", [](std::string& t) { t.insert(t.find('{') + 1, "\"oops\" "); },
         "Bad UI asset: UI/Pause.json: line 2"},
        {"UI/Garage.json",
         [](std::string& t) { t.replace(t.find("\"name\": \"Play\""), 14, "\"name\": \"Go\""); },
         "Bad UI asset: UI/Garage.json: element Actions/Play: missing"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path assets = dir.path() / "assets";
        // The whole tree is copied so that the edit never touches the real assets and the one
        // damaged file is the only difference.
        fs::copy(test::AssetsDir(), assets, fs::copy_options::recursive);
        std::ifstream in(assets / c.file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        in.close();
        // The text is fully in memory by now; the next statement empties the same file before
        // writing it back.
        c.edit(text);
        std::ofstream(assets / c.file, std::ios::trunc) << text;
        auto r = RunGame("--headless --frames 10 --data-dir " + dir.str(), dir,
                         "WY_ASSETS=" + assets.string());
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // rfind from position 0 can only match at the very start, so this is a "begins with"
        // check.
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A game held at time scale 0 (a full-screen ad that does not close) stands still in game time:
// the run's time limit counts unscaled time too.
class TimeLimit : public test::Harness {};

TEST_F(TimeLimit, CountsUnscaledTimeToo) {
    EXPECT_FALSE(TimeLimitReached(0));
    // Set before any time passes, so that the 3 s below add nothing to game time and can only
    // reach the limit as unscaled time.
    Time::timeScale(0);
    RunFor(3);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_TRUE(TimeLimitReached(2.5));
    EXPECT_FALSE(TimeLimitReached(3.5));
    // A limit of 0 means no limit, even after time has passed.
    EXPECT_FALSE(TimeLimitReached(0));
}

// A single number stands for a range of one level. Levels count from 1, the end may not come
// before the start, and both ends of a dash are required.
TEST(AppTest, LevelRanges) {
    struct Row {
        const char* text;
        bool ok;
        int from, to;
    };
    for (auto row : std::vector<Row>{{"1-10", true, 1, 10},
                                     {"4", true, 4, 4},
                                     {"3-1", false, 0, 0},
                                     {"0-2", false, 0, 0},
                                     {"a-b", false, 0, 0},
                                     {"-3", false, 0, 0},
                                     {"2-", false, 0, 0},
                                     {"", false, 0, 0}}) {
        int from = 0, to = 0;
        EXPECT_EQ(ParseLevelRange(row.text, from, to), row.ok) << row.text;
        // The outputs are checked only on success; what a refused text leaves in them is not part
        // of this test.
        if (row.ok) {
            EXPECT_EQ(from, row.from);
            EXPECT_EQ(to, row.to);
        }
    }
}

}  // namespace
}  // namespace wy
