// A short headless run leaves a save file whose catalogue lists the save-file tool shows.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "testkit/Harness.h"

namespace wy {
namespace {

// Runs the command through the shell and collects its standard output. A non-zero exit fails the
// test but still returns the text; if the pipe cannot be opened the result is empty, and parsing
// it as JSON throws.
std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << cmd;
    }
    return out;
}

TEST(SaveRun, ThreeLevelsLeaveEveryCatalogueInTheSaveFile) {
    test::TempDir dir;
    // The summary is parsed straight from standard output, so nothing else may be printed there.
    const std::string run = std::string(WY_GAME_BINARY) + " --headless --autoplay --levels 1-3" +
                            " --data-dir " + dir.str() + " --summary - --log-level off";
    const auto summary = nlohmann::json::parse(Output(run));
    ASSERT_EQ(summary["levels_completed"], 3);

    const auto dump = nlohmann::json::parse(
        Output(std::string(GDTOOL) + " dump " + dir.str() + "/com.wreckyard.game.gd"));
    // Pairs each catalogue with the id its first entry must have, so a change of order fails as
    // well as a missing list.
    const std::pair<const char*, const char*> lists[] = {{"stageDatas", "stage_1"},
                                                         {"vehicleDatas", "rustbucket"},
                                                         {"wheelDatas", "street"},
                                                         {"paintDatas", "rust_orange"}};
    for (const auto& [list, first] : lists) {
        // These are assertions because indexing entry 0 below needs a non-empty array.
        ASSERT_TRUE(dump[list].is_array()) << list;
        ASSERT_FALSE(dump[list].empty()) << list;
        EXPECT_EQ(dump[list][0]["id"], first) << list;
    }
    EXPECT_EQ(dump["stageDatas"][0]["saveLevels"].size(), 5u);
    EXPECT_EQ(dump["vehicleDatas"][0]["_upgradeList"].size(), 4u);
    EXPECT_TRUE(dump["characterDatas"].empty());
}

// The template stays valid JSON but has a number where a list belongs, so it is the record check
// that must stop the start, not the parser.
TEST(SaveRun, ABrokenCatalogueTemplateStopsTheStartWithItsName) {
    test::TempDir dir;
    const auto assets = dir.path() / "assets";
    // Works on a private copy, so the assets other tests use stay intact.
    std::filesystem::copy(test::AssetsDir(), assets, std::filesystem::copy_options::recursive);
    // The unnamed stream closes at the end of this statement, so the broken template is on disk
    // before the game starts.
    std::ofstream(assets / "Data/WheelDatas.json", std::ios::trunc) << R"({"list": 3})";
    const std::string run = "WY_ASSETS=" + assets.string() + " " + WY_GAME_BINARY +
                            " --headless --frames 10 --data-dir " + dir.str() + " 2>" + dir.str() +
                            "/err.txt";
    // The shell's wait status has to be unpacked to get the exit code.
    EXPECT_EQ(WEXITSTATUS(std::system(run.c_str())), 1);
    std::ifstream in(dir.path() / "err.txt");
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_NE(err.str().find("[Resources] Data/WheelDatas.json does not fit its record: "
                             "WheelDatas.list: must be a list"),
              std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace wy
