#pragma once
// A level session on a small fixture level: the catalogues, the state machine, the "GameScene"
// builder, and the session's outside calls recorded instead of made.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/session/GameManager.h"
#include "game/session/LevelBuilder.h"
#include "game/session/LevelControler.h"
#include "game/session/SessionServices.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneManager.h"
#include "testkit/Harness.h"

namespace wy::test {

// Start at the origin facing +z, a straight road, checkpoints at the given distances, a fail
// zone under the road and the finish with its crusher at `length`.
inline nlohmann::json FixtureLevel(std::vector<float> checkpoints = {20, 40}, float length = 80) {
    using nlohmann::json;
    json level = {
        {"start", {{"position", {0, 1, 0}}, {"rotation", {0, 0, 0}}}},
        {"road",
         json::array({{{"position", {0, -0.5, length / 2}}, {"size", {9, 1, length + 10}}}})},
        {"failZones",
         json::array(
             {{{"position", {0, -10, length / 2}}, {"size", {60, 4, 200}}, {"kind", "side"}}})},
        {"finish", {{"position", {0, 2, length - 6}}, {"size", {11, 4, 2}}}},
        {"crusher",
         {{"position", {0, 0, length + 7}},
          {"trigger", {{"position", {0, 2, 0}}}},
          {"stop", {{"position", {0, -0.5, 0}}}},
          {"spawn", {{"position", {0, 0, 0}}}},
          {"camera", {{"position", {9, 7, -9}}, {"lookAt", {0, 2, 0}}}}}},
    };
    json cps = json::array();
    for (float z : checkpoints) cps.push_back({{"position", {0, 2, z}}, {"size", {11, 4, 2}}});
    level["checkpoints"] = cps;
    return level;
}

class SessionTest : public Harness {
  protected:
    struct Ad {
        std::string kind, placement;
    };

    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::DeleteAll();
        GameDefault::ResetRuntimeStatics();
        SessionServices::Reset();
        SessionServices::showInterstitial = [this](SessionServices::AdDone done,
                                                   const std::string& p, const std::string&, bool) {
            ads.push_back({"inter", p});
            if (done) done(false);
        };
        SessionServices::showVideoReward = [this](SessionServices::AdDone done,
                                                  const std::string& p, const std::string&) {
            ads.push_back({"reward", p});
            if (done) done(rewardSucceeds);
        };
        SessionServices::showBanner = [this] { ads.push_back({"banner", ""}); };
        SessionServices::playClip = [this](const std::string& c, bool setPos, Vector3 pos,
                                           float maxD, float minD, float blend) {
            clips.push_back(c + (setPos ? " positioned" : "") + " " + std::to_string(int(maxD)) +
                            " " + std::to_string(int(minD)) + " " + std::to_string(int(blend)) +
                            (pos == Vector3::zero() ? "" : " offset"));
        };
        SessionServices::playBrokenCar = [this] { ++brokenSounds; };
        SessionServices::logLevelStart = [this](int l, const std::string& car) {
            events.push_back("start " + std::to_string(l) + " " + car);
        };
        SessionServices::logLevelStartAll = [this](int l) {
            events.push_back("start all " + std::to_string(l));
        };
        SessionServices::logLevelWin = [this](int l, const std::string& car) {
            events.push_back("win " + std::to_string(l) + " " + car);
        };
        SessionServices::logLevelWinAll = [this](int l) {
            events.push_back("win all " + std::to_string(l));
        };
        {
            Engine::BuildScope scope;
            GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
            garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
        }
        for (auto* g : {GameObject::Find("GameStateManager"), GameObject::Find("GarvoData")})
            DontDestroyOnLoad(g);
        ASSERT_TRUE(garvo->LoadFromResources());
        SceneManager::ClearRegistry();
        SceneManager::Register("MainMenu", 1, [](const Scene&) { GameObject::Create("Menu"); });
        RegisterGameScene();
    }

    void TearDown() override {
        GameManager::levelFactory = nullptr;
        SessionServices::Reset();
        SceneManager::ClearRegistry();
        Harness::TearDown();
        PlayerPrefs::DeleteAll();
    }

    // Opens "GameScene" on `level` and runs its first frame.
    void StartSession(nlohmann::json level = FixtureLevel(), bool expectSession = true) {
        fixture = std::move(level);
        GameManager::levelFactory = [this](int) -> GameObject* {
            std::string error;
            auto* g = LevelBuilder::Build(fixture, "Fixture", error);
            if (!g) buildError = error;
            return g;
        };
        ASSERT_TRUE(SceneManager::LoadSceneNow("GameScene"));
        RunFrames(1);
        gm = GameManager::Instance;
        if (expectSession) {
            ASSERT_NE(gm, nullptr);
        }
    }
    LevelControler& level() { return *gm->levels; }
    GameObject& vehicle() { return *gm->player; }

    GarvoData* garvo = nullptr;
    GameManager* gm = nullptr;
    nlohmann::json fixture;
    std::string buildError;
    std::vector<Ad> ads;
    std::vector<std::string> clips, events;
    int brokenSounds = 0;
    bool rewardSucceeds = true;
};

}  // namespace wy::test
