#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "analytics/AnalyticsHarness.h"
#include "analytics/remote/StartupSequence.h"
#include "core/GameDefault.h"
#include "data/DataManager.h"
#include "data/FileData.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"

namespace wy {
namespace {

class Startup : public test::AnalyticsHarness {
  protected:
    void SetUp() override {
        AnalyticsHarness::SetUp();
        Settings::Clear();
        Settings::Set("app.package_id", "com.test.game");
        FileData::persistentDataPath = dataDir.path();
        DataManager::ResetStatics();
        GameDefault::InterStart = 1;
        SceneManager::Register("MainMenu", 1, [](const Scene&) {});
    }
    void TearDown() override {
        AnalyticsHarness::TearDown();
        SceneManager::ClearRegistry();
        DataManager::ResetStatics();
        FileData::persistentDataPath.clear();
        Settings::Clear();
        GameDefault::InterStart = 1;
    }

    // The shipped template, copied into the data folder so the test owns its source.
    std::string Template(const std::string& body) {
        auto path = dataDir.path() / "template.json";
        std::ofstream(path) << body;
        return path.string();
    }
};

TEST_F(Startup, DataThenDefaultsThenFetchThenTheMenu) {
    sdk::SdkConfig c;
    c.remote.source = Template(R"({"adShowFromLevel": "4", "InterStart": "0",
                                   "timePlayToShowAd": "45.5"})");
    StartServices(c);
    auto* go = GameObject::Create("Startup");
    auto* startup = go->AddComponent<StartupSequence>();
    Ref<StartupSequence> ref(startup);
    ASSERT_TRUE(RunUntil([&] { return SceneManager::GetActiveScene().name == "MainMenu"; }, 10));

    // The data loaded first, so the fetch wrote into the live configuration.
    ASSERT_TRUE(DataManager::IsLoaded());
    ASSERT_TRUE(DataManager::GameConfig());
    EXPECT_EQ(DataManager::GameConfig()->adShowFromLevel(), 4);
    EXPECT_FLOAT_EQ(DataManager::GameConfig()->timePlayToShowAd(), 45.5f);
    EXPECT_EQ(GameDefault::InterStart, 0);
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Success);
    EXPECT_TRUE(FirebaseManager::Instance());
    EXPECT_TRUE(DebugMode::Instance());
    // The services survive the scene change.
    RunFrames(2);
    EXPECT_TRUE(FirebaseManager::Instance());
    EXPECT_TRUE(DataManager::instance);
}

TEST_F(Startup, ShippedTemplateIsAUsableTemplate) {
    std::map<std::string, std::string> values;
    std::string error;
    std::ifstream in(test::AssetsDir() / "remote" / "default.json");
    std::stringstream body;
    body << in.rdbuf();
    ASSERT_TRUE(sdk::firebase::ParseTemplate(body.str(), values, error)) << error;
    // No value carries a sign: the float reader refuses one.
    for (const auto& [key, text] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(text.find('-'), std::string::npos);  // the float reader refuses signs
    }
    EXPECT_EQ(values.count("InterStart"), 1u);
}

}  // namespace
}  // namespace wy
