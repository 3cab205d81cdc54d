#pragma once
// A runtime with the simulated services installed, a live analytics front, and readers of what
// reached the analytics sink.

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analytics/FirebaseManager.h"
#include "debug/DebugMode.h"
#include "platform/PlayerPrefs.h"
#include "platform/sdk/Services.h"
#include "testkit/Harness.h"
#include "util/MainThreadDispatcher.h"

namespace wy::test {

// Runs one routine to its end on a scene object.
class RoutineHost : public Component {
  public:
    bool done = false;
    Routine Wrap(Routine r) {
        co_await r;
        done = true;
    }
};

class AnalyticsHarness : public Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        Harness::TearDown();
        services.reset();
        PlayerPrefs::DeleteAll();
    }

    sdk::Services& StartServices(sdk::SdkConfig config = {}) {
        services = std::make_unique<sdk::Services>(std::move(config), dataDir.path());
        sdk::Services::SetCurrent(services.get());
        services->AttachToEngine();
        return *services;
    }

    // Runs `r` on a host object; false when it has not ended within `limit` seconds.
    bool Run(Routine r, double limit = 30) {
        auto* host = GameObject::Create("RoutineHost")->AddComponent<RoutineHost>();
        Ref<RoutineHost> ref(host);
        host->StartRoutine(host->Wrap(std::move(r)));
        return RunUntil([&] { return ref && ref->done; }, limit);
    }

    // The front live and started (dependencies, Analytics, optional defaults, Messaging).
    void StartFront(FirebaseManager::RemoteDefaults defaults = {}) {
        MainThreadDispatcher::Ensure();
        FirebaseManager::Ensure();
        RunFrames(1);
        ASSERT_TRUE(Run(FirebaseManager::DoCheckStatus(std::move(defaults), 2.5)));
        ASSERT_EQ(FirebaseManager::AnalyticStatus, FirebaseStatus::Initialized);
    }

    std::vector<nlohmann::json> SinkLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dataDir.path() / sdk::Services::kAnalyticsFile);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<nlohmann::json> SinkEvents(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& l : SinkLines())
            if (l["name"] == name) out.push_back(l);
        return out;
    }

    std::unique_ptr<sdk::Services> services;
};

}  // namespace wy::test
