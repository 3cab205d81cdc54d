#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "analytics/AnalyticsHarness.h"
#include "analytics/remote/FirebaseRemote.h"
#include "core/GameDefault.h"
#include "data/DataManager.h"
#include "data/FileData.h"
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
    }
    void TearDown() override {
        AnalyticsHarness::TearDown();
        FileData::persistentDataPath.clear();
        Settings::Clear();
    }

    // The shipped template, copied into the data folder so the test owns its source.
    std::string Template(const std::string& body) {
        auto path = dataDir.path() / "template.json";
        std::ofstream(path) << body;
        return path.string();
    }
};

// The start-up order: the data first, then the remote defaults and the fetch.
class StartupHost : public Component {
  public:
    bool done = false;
    Routine Sequence() {
        Routine load = DataManager::DOLoad();
        co_await load;
        Routine remote = FirebaseRemote::InitAndGet();
        co_await remote;
        done = true;
    }
};

TEST_F(Startup, FetchedValuesAreInForceWhenTheStartEnds) {
    sdk::SdkConfig c;
    c.remote.source = Template(R"({"adShowFromLevel": "4", "InterStart": "0",
                                   "timePlayToShowAd": "45.5"})");
    StartServices(c);
    auto* data = GameObject::Create("DataManager");
    data->AddComponent<DataManager>()->loadOnStart = false;
    FirebaseManager::Ensure();
    auto* host = GameObject::Create("Startup")->AddComponent<StartupHost>();
    host->StartRoutine(host->Sequence());
    ASSERT_TRUE(RunUntil([&] { return host->done; }, 10));

    ASSERT_TRUE(DataManager::IsLoaded());
    ASSERT_TRUE(DataManager::GameConfig());
    EXPECT_EQ(DataManager::GameConfig()->adShowFromLevel(), 4);
    EXPECT_FLOAT_EQ(DataManager::GameConfig()->timePlayToShowAd(), 45.5f);
    EXPECT_EQ(GameDefault::InterStart, 0);
    EXPECT_EQ(FirebaseManager::RemoteStatus, FirebaseStatus::Success);
    // The data root's own printout of the configuration closes the apply step.
    EXPECT_TRUE(log.ContainsPart("Remote Status: Success\nMessage Status: Completed\n{"));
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
