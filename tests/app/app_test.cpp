// The wreckyard command end to end: boot, summary, command-line and settings errors.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/Options.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

struct Run {
    int exitCode;
    std::string err;
};

Run RunGame(const std::string& args, const test::TempDir& dir) {
    std::string errFile = dir.str() + "/stderr.txt";
    std::string cmd = std::string(WY_GAME_BINARY) + " " + args + " 2>" + errFile;
    int rc = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WEXITSTATUS(rc), ss.str()};
}

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST(AppTest, HeadlessBootWritesTheSummary) {
    test::TempDir dir;
    auto r = RunGame(
        "--headless --data-dir " + dir.str() + " --summary " + dir.str() + "/s.json --frames 240",
        dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto s = ReadJson(dir.str() + "/s.json");
    for (const char* key : {"levels_played", "levels_completed", "coins", "level_open",
                            "game_seconds", "wall_seconds", "frames"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["frames"], 240);
    EXPECT_NEAR(s["game_seconds"].get<double>(), 4.0, 1e-6);
    EXPECT_EQ(s["ads"]["inter_shown"], 0);
    EXPECT_NE(r.err.find("StateChanged: None --> Main"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.db"));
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
        if (row.ok) {
            EXPECT_EQ(from, row.from);
            EXPECT_EQ(to, row.to);
        }
    }
}

}  // namespace
}  // namespace wy
