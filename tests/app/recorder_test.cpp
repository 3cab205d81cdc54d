// The run recorder: where along a level a point lies, and a fall recorded where it happened.
#include <gtest/gtest.h>

#include "app/Boot.h"
#include "app/Bot.h"
#include "app/RunRecorder.h"
#include "core/GameDefault.h"
#include "game/session/GameManager.h"
#include "game/session/LevelBuilder.h"
#include "game/session/LevelControler.h"
#include "game/session/LevelTriggers.h"
#include "game/session/VehicleBridge.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

// Height and sideways offset drop out of the distance, and points beyond either end are held to 0
// or the full length. For example, {20, 0, 103} lies 3 m beside the second leg and 20 m along it,
// which gives 100 + 20 = 120.
TEST(RunRecorderTest, DistanceAlongTheRoad) {
    // 100 m north, then 50 m east
    const std::vector<Vector3> road = {{0, 0, 0}, {0, 0, 100}, {50, 0, 100}};
    struct Row {
        Vector3 p;
        float along;
        const char* what;
    };
    for (const auto& row : std::vector<Row>{{{0, 0, 0}, 0, "at the start"},
                                            {{0, 0, 40}, 40, "on the first leg"},
                                            {{3, 0, 40}, 40, "beside the road"},
                                            {{0, -15, 60}, 60, "fallen below the road"},
                                            {{20, 0, 103}, 120, "on the second leg"},
                                            {{80, 0, 100}, 150, "past the end"},
                                            {{-5, 0, -5}, 0, "before the start"}}) {
        EXPECT_NEAR(RunRecorder::DistanceAlong(road, row.p), row.along, 1e-3) << row.what;
    }
    EXPECT_NEAR(RunRecorder::GroundLength(road), 150, 1e-3);
    // With no points, or just one, there is no leg to measure along, so the result is 0 wherever
    // the point lies.
    EXPECT_EQ(RunRecorder::DistanceAlong({}, {1, 2, 3}), 0);
    EXPECT_EQ(RunRecorder::DistanceAlong({{4, 0, 4}}, {1, 2, 3}), 0);
}

class RecorderRun : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        // Stored values are cleared and the seed fixed before the boot, so an earlier test cannot
        // change how this run starts.
        PlayerPrefs::DeleteAll();
        Random::Seed(1);
        options.headless = options.autoplay = true;
        ASSERT_TRUE(BootGame(options));
        bot = std::make_unique<Bot>(options);
        bot->Begin();
        recorder.Begin({});
    }
    void TearDown() override {
        // The bot is destroyed while the engine state set up by the harness still exists.
        bot.reset();
        Harness::TearDown();
        PlayerPrefs::DeleteAll();
    }
    // The recorder looks at the frame the engine has just finished, before the bot reacts to it.
    void Step() {
        Engine::Step();
        recorder.Tick();
        bot->Tick();
    }
    // The limit is in game seconds, not wall time. The predicate is tested before each step, so
    // one that already holds costs no frame, and one that is always false simply runs the game for
    // the whole limit.
    bool StepUntil(const std::function<bool()>& pred, double limit) {
        const double end = Time::time() + limit;
        while (!pred()) {
            if (Time::time() > end) return false;
            Step();
        }
        return true;
    }

    Options options;
    std::unique_ptr<Bot> bot;
    RunRecorder recorder;
};

TEST_F(RecorderRun, AFallIsPlacedWhereTheVehicleLeftTheRoad) {
    GameManager* gm = nullptr;
    ASSERT_TRUE(StepUntil(
        [&] {
            // Looked up again on every pass, because the manager, its levels and the player may
            // not exist yet in the first frames.
            gm = GameManager::Instance.get();
            return gm && gm->levels && gm->player && gm->levels->numberPos >= 1;
        },
        60))
        << "the bot reaches the first checkpoint";
    // Taken at the first checkpoint, so it is later than the level's start and gives a lower bound
    // for the fall's level time.
    const double levelTime = Time::time();
    auto* path = gm->levels->GetComponent<LevelPath>();
    ASSERT_TRUE(path && path->points.size() > 4);
    // Under a point well into the level, inside the fail zone below the road.
    const size_t k = path->points.size() * 3 / 5;
    // Sums the legs up to point k over x and z only, the same ground measure the recorder uses.
    // With 10 points, k is 6 and six legs are added.
    float alongK = 0;
    for (size_t i = 1; i <= k; ++i) {
        Vector3 a = path->points[i - 1].position, b = path->points[i].position;
        alongK += std::hypot(a.x - b.x, a.z - b.z);
    }
    auto* zone = FindObjectOfType<LevelFailTrigger>();
    ASSERT_NE(zone, nullptr);
    Vector3 below = path->points[k].position;
    below.y = zone->transform().position().y;
    // Read before the teleport, since the bot may pass further checkpoints once the vehicle is put
    // back.
    const int checkpoint = gm->levels->numberPos;
    VehicleBridge::Teleport(*gm->player, below, Quaternion::identity());
    ASSERT_TRUE(StepUntil([&] { return gm->isOver; }, 2)) << "the fail zone takes the vehicle";
    const double fellAt = Time::time();
    StepUntil([] { return false; }, 2);  // put back; the bot drives on
    // Ends the recording in the middle of the level, which is why the single result is expected to
    // be not completed.
    recorder.End();

    ASSERT_EQ(recorder.levelResults().size(), 1u);
    const auto& level = recorder.levelResults()[0];
    EXPECT_EQ(level["level"], 1);
    ASSERT_GE(level["falls"].size(), 1u);
    const auto& fall = level["falls"][0];
    EXPECT_NEAR(fall["along_m"].get<double>(), alongK, 1.0);
    EXPECT_NEAR(fall["along"].get<double>(), alongK / level["length_m"].get<double>(), 0.01);
    EXPECT_EQ(fall["checkpoint"], checkpoint);
    // counted from the level's start, which came before the first checkpoint
    EXPECT_GE(fall["level_t"].get<double>(), fellAt - levelTime - 0.01);
    // The level cannot have started before game time zero, so the time within it is at most the
    // game time of the fall.
    EXPECT_LE(fall["level_t"].get<double>(), fellAt + 0.01);
    EXPECT_EQ(level["completed"], false);
    EXPECT_GE(level["checkpoints"].get<int>(), checkpoint);
}

}  // namespace
}  // namespace wy
