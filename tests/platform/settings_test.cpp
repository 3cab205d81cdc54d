/*
 * Exercises the layered JSON settings through their static interface: loading and merging files,
 * typed reads by dotted path, and writes by path. A load takes a defaults file, then settings.json
 * in a data directory, then an optional override file, with later layers winning. It returns no
 * value on success and an error text on failure. Typed reads fall back to the caller's default,
 * with a logged warning when the stored value has the wrong type. The settings are shared by the
 * whole process, so the fixture clears them around each test.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "test_files.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using nlohmann::json;
using test::TempDir;
using test::WriteFile;

class SettingsTest : public ::testing::Test {
  protected:
    // Clearing on both sides keeps values left by other tests out of this one, and this one's
    // values out of later tests.
    void SetUp() override { Settings::Clear(); }
    void TearDown() override { Settings::Clear(); }
    TempDir dir;
};

// Objects merge key by key, while arrays and plain values are replaced as a whole. The three files
// overlap on purpose, so each check can tell which layer supplied the value.
TEST_F(SettingsTest, LayersMergeObjectsDeeplyAndReplaceEverythingElse) {
    auto defaults = WriteFile(dir.path(), "default.json", R"({
        "app": {"package_id": "com.a", "version": "1.0.0", "bundle_version": 1},
        "sdk": {"admob": {"fill_rate": 1.0, "latency_s": 0.5}, "units": ["a", "b"]},
        "kept": true
    })");
    WriteFile(dir.path(), "data/settings.json",
              R"({"sdk": {"admob": {"fill_rate": 0.25}, "units": ["c"]},
                                         "app": {"version": "2.0.0"}})");
    auto over =
        WriteFile(dir.path(), "over.json", R"({"app": {"version": "3.0.0", "extra": {"x": 1}},
                                            "sdk": {"admob": 7}})");

    ASSERT_EQ(Settings::LoadLayers(defaults, dir.path() / "data"), std::nullopt);
    EXPECT_EQ(Settings::GetString("app.version"), "2.0.0");
    EXPECT_EQ(Settings::GetString("app.package_id"), "com.a");
    // The data file changes fill_rate from 1.0 to 0.25 and does not mention latency_s, which
    // therefore keeps the 0.5 of the defaults.
    EXPECT_EQ(Settings::GetDouble("sdk.admob.fill_rate"), 0.25);
    EXPECT_EQ(Settings::GetDouble("sdk.admob.latency_s"), 0.5);
    // Arrays are not joined: ["a", "b"] under ["c"] gives ["c"], not three entries.
    EXPECT_EQ(*Settings::Get("sdk.units"), json::array({"c"}));

    // The override is the third layer, so the version goes 1.0.0, 2.0.0, 3.0.0. Keys it adds, such
    // as app.extra, join those from the layers below.
    ASSERT_EQ(Settings::LoadLayers(defaults, dir.path() / "data", over), std::nullopt);
    EXPECT_EQ(Settings::GetString("app.version"), "3.0.0");
    EXPECT_EQ(Settings::GetInt("app.extra.x"), 1);
    EXPECT_EQ(Settings::GetInt("app.bundle_version"), 1);
    EXPECT_EQ(*Settings::Get("sdk.admob"), json(7));  // a value over an object replaces it
    EXPECT_TRUE(Settings::GetBool("kept"));

    // No settings.json in the data directory is fine.
    ASSERT_EQ(Settings::LoadLayers(defaults, dir.path() / "nowhere"), std::nullopt);
    // A load starts afresh instead of merging into the current settings; otherwise the 3.0.0 of
    // the previous load would still be here.
    EXPECT_EQ(Settings::GetString("app.version"), "1.0.0");
}

TEST_F(SettingsTest, ParseErrorNamesTheFileLineAndColumnAndKeepsTheOldSettings) {
    auto defaults = WriteFile(dir.path(), "default.json", R"({"app": {"version": "1.0.0"}})");
    ASSERT_EQ(Settings::LoadLayers(defaults, {}), std::nullopt);

    // In the third line the value starts at column 16, and 1.0 is still a valid number. The second
    // dot, at column 19, is the first character that cannot follow.
    auto bad =
        WriteFile(dir.path(), "bad.json", "{\n  \"app\": {\n    \"version\": 1.0.0\n  }\n}\n");
    auto err = Settings::LoadLayers(defaults, {}, bad);
    ASSERT_TRUE(err.has_value());
    EXPECT_TRUE(
        err->starts_with("Settings file " + bad.string() + " does not parse: line 3, column 19: "))
        << *err;
    // A failed load must leave the earlier settings whole, so a layer that does not parse cannot
    // leave a half-merged state.
    EXPECT_EQ(Settings::GetString("app.version"), "1.0.0");

    // The closing brace after the trailing comma is the ninth character, hence column 9. The
    // message must also name the data directory's file, not the defaults.
    WriteFile(dir.path(), "data/settings.json", "{\"a\": 1,}");
    err = Settings::LoadLayers(defaults, dir.path() / "data");
    ASSERT_TRUE(err.has_value());
    EXPECT_NE(err->find((dir.path() / "data" / "settings.json").string()), std::string::npos);
    EXPECT_NE(err->find("line 1, column 9"), std::string::npos) << *err;

    // Valid JSON is not enough: layers merge by key, so the top level has to be an object.
    auto array = WriteFile(dir.path(), "array.json", "[1, 2]");
    err = Settings::LoadLayers(defaults, {}, array);
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Settings file " + array.string() + " must hold a JSON object, not array");

    // An override is asked for by name, so its absence is an error, unlike a data directory
    // without settings.json.
    err = Settings::LoadLayers(defaults, {}, dir.path() / "absent.json");
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Settings file " + (dir.path() / "absent.json").string() + " not found");
}

TEST_F(SettingsTest, WrongTypeGivesTheDefaultWithAWarning) {
    Settings::Set("app.version", 3);
    Settings::Set("app.name", "x");
    // Above 2147483647, the largest 32-bit signed integer, so GetInt must refuse it instead of
    // cutting it down.
    Settings::Set("sdk.big", 5000000000LL);
    Settings::Set("sdk.flag", "true");
    Settings::Set("sdk.rate", 2);

    LogCapture log;
    // Each check passes a default that differs from the stored value, so a silent conversion would
    // show. The last warning prints name before version although version was set first, because
    // the JSON library keeps object keys sorted.
    const struct {
        std::function<bool()> check;
        const char* warning;
    } cases[] = {
        {[] { return Settings::GetString("app.version", "d") == "d"; },
         "[Settings] app.version holds 3 where a string is expected; using the default"},
        {[] { return Settings::GetInt("app.name", 4) == 4; },
         "[Settings] app.name holds \"x\" where an integer is expected; using the default"},
        {[] { return Settings::GetInt("sdk.big", 4) == 4; },
         "[Settings] sdk.big holds 5000000000 where an integer is expected; using the default"},
        {[] { return Settings::GetBool("sdk.flag", false) == false; },
         "[Settings] sdk.flag holds \"true\" where true or false is expected; using the default"},
        {[] { return Settings::GetDouble("app", 1.5) == 1.5; },
         "[Settings] app holds {\"name\":\"x\",\"version\":3} where a number is expected; using "
         "the default"},
    };
    for (const auto& c : cases) {
        // Cleared per case, so the comparison below proves exactly one warning for one read.
        log.Clear();
        EXPECT_TRUE(c.check()) << c.warning;
        EXPECT_EQ(log.Texts(), std::vector<std::string>{c.warning});
    }

    log.Clear();
    EXPECT_EQ(Settings::GetDouble("sdk.rate", 0), 2.0);  // an integer is a number
    EXPECT_EQ(Settings::GetInt("sdk.missing", 8), 8);    // missing paths are quiet
    // The path runs on through app.version, which holds the number 3. That counts as a missing
    // path, not a wrong type, and so logs nothing.
    EXPECT_EQ(Settings::GetString("app.version.deeper", "q"), "q");
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(SettingsTest, SetCreatesThePathAndReplacesNonObjects) {
    Settings::Set("a.b.c", "x");
    EXPECT_EQ(Settings::GetString("a.b.c"), "x");
    // a.b.c holds the string "x" at this point. To reach d, Set has to turn it into an object, and
    // the string is lost.
    Settings::Set("a.b.c.d", 1);
    EXPECT_EQ(Settings::GetInt("a.b.c.d"), 1);
    EXPECT_TRUE(Settings::Has("a.b"));
    EXPECT_FALSE(Settings::Has("a.x"));
    EXPECT_EQ(Settings::All(), json::parse(R"({"a": {"b": {"c": {"d": 1}}}})"));
}

// Reads the real asset folder, named by the WY_ASSETS environment variable, and so guards the keys
// and values that other code may rely on.
TEST_F(SettingsTest, ShippedDefaultsHoldTheSharedKeys) {
    const char* assets = std::getenv("WY_ASSETS");
    ASSERT_NE(assets, nullptr);
    Resources::SetRoot(assets);
    // The temporary directory holds no settings.json, so the values below come from the shipped
    // defaults alone.
    ASSERT_EQ(Settings::Load(dir.path()), std::nullopt);
    Resources::ResetRoot();
    EXPECT_EQ(Settings::GetString("app.package_id"), "com.wreckyard.game");
    EXPECT_EQ(Settings::GetString("app.version"), "1.0.0");
    EXPECT_EQ(Settings::GetInt("app.bundle_version"), 1);
    EXPECT_EQ(Settings::GetString("sdk.internet"), "wifi");
    for (const char* net : {"admob", "ironsource"}) {
        const std::string p = std::string("sdk.") + net + ".";
        // The default of -1 differs from the expected values, so a key missing from the file fails
        // here instead of passing unnoticed.
        EXPECT_EQ(Settings::GetDouble(p + "fill_rate", -1), 1.0);
        EXPECT_EQ(Settings::GetDouble(p + "latency_s", -1), 0.5);
        EXPECT_EQ(Settings::GetDouble(p + "watch_s", -1), 5.0);
    }
    EXPECT_EQ(Settings::GetString("sdk.firebase.dependencies"), "available");
    EXPECT_EQ(Settings::GetString("sdk.firebase.remote_config"), "assets/remote/default.json");
}

}  // namespace
}  // namespace wy
