/*
 * Opens the real level scene on a small generated level and records what the session asks of its
 * services, such as ads, clips and log events. SetUp creates the state machine and the catalogues,
 * keeps them across scene loads and registers a scene builder that installs WatchedSession.
 * StartSession then sets the level factory, loads the scene and runs one frame; level() and
 * vehicle() work after that, once gm is set. Tests steer the video result through rewardSucceeds
 * and read the recorded lists afterwards.
 */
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
    // The road is centred at length / 2 and is length + 10 long, so it reaches 5 past both ends:
    // -5 to 85 for a length of 80. The finish lies at length - 6 = 74 and the crusher at length +
    // 7 = 87. The fail zone has a fixed z size of 200, which covers the road up to a length of
    // 190.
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
    // An explicit array, so that no checkpoints gives an empty array and not null.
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

    // The session's outside calls, recorded into the fixture instead of made.
    class WatchedSession : public SessionServices {
      public:
        explicit WatchedSession(SessionTest& t) : t_(t) {}
        void ShowInterstitial(AdDone done, const std::string& p, const std::string&,
                              bool) override {
            // The call is recorded first and the callback then runs inside it, so a test sees the
            // outcome without waiting. An interstitial reports false; a video reports
            // rewardSucceeds.
            t_.ads.push_back({"inter", p});
            if (done) done(false);
        }
        void ShowVideoReward(AdDone done, const std::string& p, const std::string&) override {
            t_.ads.push_back({"reward", p});
            if (done) done(t_.rewardSucceeds);
        }
        void ShowBanner() override { t_.ads.push_back({"banner", ""}); }
        void PlayClip(const std::string& c, bool setPos, Vector3 pos, float maxD, float minD,
                      float blend) override {
            // Builds one text per clip, with the numbers cut to whole ones: a clip "hit"
            // positioned with 30.5, 2 and 1 at a non-zero offset gives "hit positioned 30 2 1
            // offset".
            t_.clips.push_back(c + (setPos ? " positioned" : "") + " " + std::to_string(int(maxD)) +
                               " " + std::to_string(int(minD)) + " " + std::to_string(int(blend)) +
                               (pos == Vector3::zero() ? "" : " offset"));
        }
        void PlayBrockenCarClick() override { ++t_.brokenSounds; }
        void LogLevelStart(int l, const std::string& car) override {
            t_.events.push_back("start " + std::to_string(l) + " " + car);
        }
        void LogLevelStartAll(int l) override {
            t_.events.push_back("start all " + std::to_string(l));
        }
        void LogLevelWin(int l, const std::string& car) override {
            t_.events.push_back("win " + std::to_string(l) + " " + car);
        }
        void LogLevelWinAll(int l) override { t_.events.push_back("win all " + std::to_string(l)); }
        Camera* CameraUI() override { return t_.uiCamera; }
        void ListenerVolume(float v) override {
            // Recorded and also passed on to the base class, unlike the other calls here.
            t_.listenerVolumes.push_back(v);
            SessionServices::ListenerVolume(v);
        }

      private:
        SessionTest& t_;
    };

    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::DeleteAll();
        {
            Engine::BuildScope scope;
            GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
            garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
        }
        // Scene loads destroy ordinary objects, and these two must still exist after GameScene is
        // loaded.
        for (auto* g : {GameObject::Find("GameStateManager"), GameObject::Find("GarvoData")})
            DontDestroyOnLoad(g);
        ASSERT_TRUE(garvo->LoadFromResources());
        SceneManager::ClearRegistry();
        SceneManager::Register("MainMenu", 1, [](const Scene&) { GameObject::Create("Menu"); });
        // The real level scene, with the watching services installed over its own.
        SceneManager::Register("GameScene", kGameSceneIndex, [this](const Scene& scene) {
            BuildGameScene(scene);
            SessionServices::Install(*GameObject::Create("Watched services"),
                                     std::make_unique<WatchedSession>(*this));
        });
    }

    void TearDown() override {
        // The registered builder captures this fixture, so the registry is emptied before the
        // fixture goes away.
        SceneManager::ClearRegistry();
        Harness::TearDown();
        PlayerPrefs::DeleteAll();
    }

    // Opens "GameScene" on `level` and runs its first frame.
    void StartSession(nlohmann::json level = FixtureLevel(), bool expectSession = true) {
        // The level is kept in a member because the factory builds from it later, during the load,
        // so both must be set before LoadSceneNow. A level that cannot be built leaves its reason
        // in buildError; a test that wants this passes false for expectSession, and a missing
        // session is then no failure.
        fixture = std::move(level);
        GameManager::levelFactory = [this](int) -> GameObject* {
            std::string error;
            auto* g = LevelBuilder::Build(fixture, "Fixture", error);
            if (!g) buildError = error;
            return g;
        };
        ASSERT_TRUE(SceneManager::LoadSceneNow("GameScene"));
        RunFrames(1);
        gm = GameManager::Instance.get();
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
    std::vector<float> listenerVolumes;
    Camera* uiCamera = nullptr;  // what the session takes for the shared UI camera
    int brokenSounds = 0;
    bool rewardSucceeds = true;
};

}  // namespace wy::test
