/*
 * Checks the resource loader against a small assets tree on disk. The fixture writes the tree into
 * a temporary directory for each test, makes it the loader's root, and resets that root afterwards
 * because it is static and would leak into later tests. Each test then names resources relative to
 * the root. Failures are judged twice, by the empty result and by the lines a log capture
 * collected, so the message wording is part of what is tested.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "test_files.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using test::TempDir;
using test::WriteFile;

// The JSON library finds the matching from_json by argument-dependent lookup, so that function has
// to stay in the namespace of this type.
struct LevelRecord {
    int number = 0;
    std::string name;
    std::vector<double> checkpoints;
};

// Both at() on a missing key and get_to() on a wrong type throw, so a record is filled completely
// or the conversion fails.
void from_json(const nlohmann::json& j, LevelRecord& r) {
    j.at("number").get_to(r.number);
    j.at("name").get_to(r.name);
    j.at("checkpoints").get_to(r.checkpoints);
}

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(assets.path(), "Levels/Level 3.json",
                  R"({"number": 3, "name": "Quarry", "checkpoints": [10.5, 20]})");
        // Valid JSON that fails on its first field: "four" is a string where an int is wanted.
        WriteFile(assets.path(), "Levels/Level 4.json", R"({"number": "four", "name": "x"})");
        WriteFile(assets.path(), "Levels/Broken.json", "{\n  \"number\": 3\n  \"name\": \"x\"\n}");
        WriteFile(assets.path(), "Tips.txt", "Drive fast.\nCrash harder.\n");
        WriteFile(assets.path(), "Sounds/crash.wav", "RIFF");
        WriteFile(assets.path(), "Sounds/click.wav", "RIFF");
        // The hidden file and the subfolder are here to be left out of the listing of Sounds.
        WriteFile(assets.path(), "Sounds/.hidden", "");
        WriteFile(assets.path(), "Sounds/sub/x.wav", "");
        Resources::SetRoot(assets.path());
    }
    void TearDown() override { Resources::ResetRoot(); }
    TempDir assets;
};

TEST_F(ResourcesTest, LoadsJsonTextAndTypedRecords) {
    auto json = Resources::LoadJson("Levels/Level 3");
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ((*json)["name"], "Quarry");

    auto level = Resources::Load<LevelRecord>("Levels/Level 3");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->number, 3);
    EXPECT_EQ(level->checkpoints, (std::vector<double>{10.5, 20}));

    // Text is named without its .txt extension, while bytes are asked for by the full file name.
    EXPECT_EQ(Resources::LoadText("Tips"), "Drive fast.\nCrash harder.\n");
    EXPECT_EQ(Resources::LoadBytes("Sounds/click.wav"), "RIFF");
}

TEST_F(ResourcesTest, MissingAndMalformedResourcesGiveNothingAndSayWhere) {
    LogCapture log;
    EXPECT_EQ(Resources::LoadJson("Levels/Level 99"), std::nullopt);
    EXPECT_TRUE(log.Contains("[Resources] Missing resource \"Levels/Level 99\" (no file " +
                             (assets.path() / "Levels/Level 99.json").string() + ")"));
    EXPECT_EQ(Resources::Load<LevelRecord>("Levels/Level 99"), nullptr);
    EXPECT_EQ(Resources::LoadText("Nope"), std::nullopt);
    EXPECT_TRUE(log.ContainsPart((assets.path() / "Nope.txt").string()));

    log.Clear();
    EXPECT_EQ(Resources::LoadJson("Levels/Broken"), std::nullopt);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Lines()[0].text.starts_with("[Resources] " +
                                                (assets.path() / "Levels/Broken.json").string() +
                                                " does not parse: line 3, column 8: "))
        << log.Lines()[0].text;

    // Parses, but does not fit the record.
    log.Clear();
    EXPECT_EQ(Resources::Load<LevelRecord>("Levels/Level 4"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Lines()[0].text.starts_with(
        "[Resources] Levels/Level 4.json does not fit its record: "));
}

TEST_F(ResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
    TempDir outside;
    WriteFile(outside.path(), "secret.json", R"({"k": 1})");
    WriteFile(outside.path(), "secret.txt", "k");
    // A file named secret exists in the other directory in both formats, so an empty result for
    // its absolute path cannot be put down to a missing file.
    const std::string rel = "../" + outside.path().filename().string() + "/secret";
    // The last entry holds an embedded NUL, so its length is given: 14 characters, the NUL, then 8
    // more make 23. Built from the literal alone it would stop at "Levels/Level 3", which is a
    // valid resource.
    const std::string paths[] = {
        rel,
        (outside.path() / "secret").string(),
        "Levels/../../" + outside.path().filename().string() + "/secret",
        "..",
        std::string("Levels/Level 3\0/../../x", 23),
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        LogCapture log;
        EXPECT_EQ(Resources::LoadJson(p), std::nullopt);
        EXPECT_EQ(Resources::LoadText(p), std::nullopt);
        EXPECT_FALSE(Resources::Exists(p));
        EXPECT_TRUE(Resources::List(p).empty());
        // Each of the four calls above must log its own refusal. The capture is new for each path,
        // so the count starts from zero.
        EXPECT_EQ(log.Count("[Resources] Refused resource path \"" + p +
                            "\": it leaves the assets folder"),
                  4u);
    }
    // ".." that stays inside is still refused: paths are plain names below the root.
    EXPECT_EQ(Resources::LoadJson("Levels/../Levels/Level 3"), std::nullopt);
}

TEST_F(ResourcesTest, ExistsAndListFollowTheFolder) {
    EXPECT_TRUE(Resources::Exists("Levels/Level 3"));
    EXPECT_TRUE(Resources::Exists("Levels/Level 3.json"));
    EXPECT_TRUE(Resources::Exists("Sounds"));
    EXPECT_TRUE(Resources::Exists("Tips"));
    // A mere prefix of existing names must not match.
    EXPECT_FALSE(Resources::Exists("Levels/Level"));
    EXPECT_FALSE(Resources::Exists("Levels/Level 9"));

    // The result is sorted by name, as crash.wav was written first.
    EXPECT_EQ(Resources::List("Sounds"), (std::vector<std::string>{"click.wav", "crash.wav"}));
    LogCapture log;
    EXPECT_TRUE(Resources::List("Music").empty());
    EXPECT_TRUE(log.ContainsPart("Missing resource folder \"Music\""));
}

TEST_F(ResourcesTest, DefaultRootComesFromTheEnvironment) {
    // The test run must set this variable to a folder that contains settings/default.
    const char* env = std::getenv("WY_ASSETS");
    ASSERT_NE(env, nullptr);
    Resources::ResetRoot();
    EXPECT_EQ(Resources::Root(), std::filesystem::path(env));
    EXPECT_TRUE(Resources::Exists("settings/default"));
}

}  // namespace
}  // namespace wy
