// The level run: checkpoints and the put-back point, fail zones, the button that rights the
// vehicle, the repair video, the finish and its progress, and bad level assets.
#include <gtest/gtest.h>

#include <cmath>

#include "SessionFixture.h"
#include "game/session/DriveControls.h"
#include "game/session/LevelTriggers.h"
#include "game/session/SpeedvehicleShow.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Format.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/UI.h"

namespace wy {
namespace {

using test::FixtureLevel;
using test::SessionTest;

// EXPECT is used since ASSERT cannot stand in a function that returns a value. With no point at i
// the test is marked as failed but runs on.
Vector3 Pos(LevelControler& l, int i) {
    Vector3 p;
    EXPECT_TRUE(l.PointAt(i, p));
    return p;
}

// The index follows the order in which FindObjectsOfType returns the checkpoints, which the tests
// take to be their order in the level: Check(0) belongs to point 1, as the start is point 0. There
// is no range check, so i must be below the number of checkpoints.
CheckPoint* Check(int i) {
    return FindObjectsOfType<CheckPoint>()[static_cast<size_t>(i)];
}

TEST_F(SessionTest, StartRaisesPlayLogsTheStartAndSpawnsAtTheStartPoint) {
    GameDefault::LevelSelection(2);
    GameDefault::recoverHealth = true;
    uiCamera = GameObject::Create("UI Camera")->AddComponent<Camera>();
    // StartSession loads a scene, so the camera has to be kept across the load for the canvas to
    // find it.
    DontDestroyOnLoad(&uiCamera->gameObject());
    StartSession();
    EXPECT_EQ(gm->canvas->worldCamera.get(), uiCamera);
    // The sound is muted first and turned up again afterwards; both steps are recorded in this
    // order.
    EXPECT_EQ(listenerVolumes, (std::vector<float>{0, 1}));
    EXPECT_FALSE(GameDefault::recoverHealth);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
    // LevelSelection counts from 0 and the events from 1, so selection 2 is reported as level 3.
    EXPECT_EQ(events, (std::vector<std::string>{"start 3 Rustbucket", "start all 3"}));
    ASSERT_TRUE(gm->player);
    EXPECT_TRUE(vehicle().CompareTag("Player"));
    EXPECT_LT(Vector3::Distance(vehicle().transform().position(), {0, 1, 0}), 0.1f);
    EXPECT_EQ(level().player.get(), &vehicle());
    ASSERT_EQ(level().PointCount(), 4) << "start, two checkpoints, finish";
    EXPECT_EQ(level().thisPos, (Vector3{0, 1, 0}));
    ASSERT_FALSE(ads.empty());
    EXPECT_EQ(ads.back().kind, "banner");
}

TEST_F(SessionTest, CheckpointsRecordTheLastIndexAndBackingOutLowersIt) {
    // Three checkpoints at z 20, 40 and 40 become points 1, 2 and 3, with the start before them
    // and the finish after.
    StartSession(FixtureLevel({20, 40, 40}));
    auto& l = level();
    Check(0)->Enter(vehicle());
    EXPECT_EQ(l.numberPos, 1);
    EXPECT_EQ(l.thisPos, Pos(l, 1));

    // leaving forwards (closer to the next point than the checkpoint is) keeps it
    vehicle().transform().position({0, 1, 23});
    // At z 23 the next point, at 40, is 17 away, less than the 20 between it and the checkpoint,
    // so the exit counts as forwards.
    Check(0)->Exit(vehicle());
    EXPECT_EQ(l.numberPos, 1);
    // leaving backwards towards the start lowers it by one
    vehicle().transform().position({0, 1, 17});
    // At z 17 the next point is 23 away, more than 20, so the exit counts as backwards and the
    // index goes from 1 to 0.
    Check(0)->Exit(vehicle());
    EXPECT_EQ(l.numberPos, 0);

    // two checkpoints at one place: either records the later index
    Check(1)->Enter(vehicle());
    // Point 2 lies at the same place as point 3, so the search settles on the higher index;
    // stopping at the first match would give 2.
    EXPECT_EQ(l.numberPos, 3);
    Check(2)->Enter(vehicle());
    EXPECT_EQ(l.numberPos, 3);

    // other colliders are ignored
    auto* crate = GameObject::Create("Crate");
    Check(0)->Enter(*crate);
    EXPECT_EQ(l.numberPos, 3);
}

// The direction of an exit is judged by the distance to the next point. At the finish there is
// none, so the exit cannot be judged and the index must stay.
TEST_F(SessionTest, LeavingAtTheLastPointWarnsAndKeepsTheIndex) {
    StartSession();
    auto& l = level();
    l.numberPos = l.PointCount() - 1;
    Check(1)->Exit(vehicle());
    EXPECT_EQ(l.numberPos, l.PointCount() - 1);
    EXPECT_TRUE(log.ContainsPart("with no point after it"));
}

TEST_F(SessionTest, AFallPutsTheVehicleBackOnceAfterASecondFacingTheNextPoint) {
    StartSession();
    auto& l = level();
    Check(0)->Enter(vehicle());
    auto* fail = FindObjectOfType<LevelFailTrigger>();
    // Turned 90 degrees, the vehicle looks along x. The forward check at the end can then pass
    // only if the put-back really turned it towards the next checkpoint.
    VehicleBridge::Teleport(vehicle(), {3, -3, 30}, Quaternion::Euler(0, 90, 0));
    fail->Enter(vehicle());
    fail->Enter(vehicle());  // a second entry while the fall is handled is ignored
    EXPECT_TRUE(gm->isOver);
    RunFor(0.9);
    EXPECT_GT(Vector3::Distance(vehicle().transform().position(), Pos(l, 1)), 5);

    // pausing holds the put-back until play resumes
    gm->Pause();
    // Pause sets the time scale to 0, so these two seconds do not count towards the delay. Played
    // time is 0.9 s before the pause and 0.15 s after it, which together just pass the one second.
    RunFor(2);
    EXPECT_TRUE(gm->isOver);
    gm->Continue();
    RunFor(0.15);
    EXPECT_FALSE(gm->isOver);
    EXPECT_LT(Vector3::Distance(vehicle().transform().position(), Pos(l, 1)), 0.3f);
    Vector3 f = vehicle().transform().forward();
    EXPECT_NEAR(f.z, 1, 0.02) << "faces the next checkpoint";
}

// The two lookups fail separately: without a point to return to nothing moves, while without a
// point to face the vehicle is still put back and only its turn is left out.
TEST_F(SessionTest, NoPointToReturnToKeepsTheVehicleWhereItIs) {
    StartSession();
    auto& l = level();
    l.numberPos = -1;
    vehicle().transform().position({1, 2, 3});
    gm->ReSpawnVehicle();
    EXPECT_EQ(vehicle().transform().position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(log.ContainsPart("no point -1 to put the vehicle back to"));

    // at the finish there is a point to go to but none to face: heading kept
    l.numberPos = l.PointCount() - 1;
    // Looking along x makes the kept heading visible, as a reset to identity would look along z.
    vehicle().transform().rotation(Quaternion::Euler(0, 90, 0));
    gm->ReSpawnVehicle();
    EXPECT_EQ(vehicle().transform().position(), Pos(l, l.PointCount() - 1));
    EXPECT_NEAR(vehicle().transform().forward().x, 1, 1e-4);
    EXPECT_TRUE(log.ContainsPart("no point after 3 to face"));
}

TEST_F(SessionTest, TheRightingButtonKeepsThePlaceTurnsToTheNextPointAndCoolsDown) {
    StartSession();
    // Rolled by 180 degrees, the vehicle lies on its roof, so up().y is about -1 until the button
    // rights it.
    vehicle().transform().SetPositionAndRotation({2, 1, 10}, Quaternion::Euler(0, 0, 180));
    gm->BtnReSpawnVehicleClick();
    EXPECT_EQ(vehicle().transform().position(), (Vector3{2, 1, 10}));
    EXPECT_GT(vehicle().transform().up().y, 0.99f);
    EXPECT_TRUE(gm->delayRespawn());

    // Turned over again by hand, so that a second click that did work would show.
    vehicle().transform().rotation(Quaternion::Euler(0, 0, 180));
    gm->BtnReSpawnVehicleClick();  // within the second: ignored
    EXPECT_LT(vehicle().transform().up().y, -0.99f);
    RunFor(1.05);
    EXPECT_FALSE(gm->delayRespawn());
    gm->BtnReSpawnVehicleClick();
    EXPECT_GT(vehicle().transform().up().y, 0.99f);
}

TEST_F(SessionTest, RepairShowsAVideoOnlyBelowFullAndReplacesTheVehicleOnSuccess) {
    GameDefault::SetLevelHpVehicle(0);  // level 1: 125 health, stock 100
    StartSession();
    gm->RecoverHealth();
    // The list cannot simply be tested for emptiness, because starting a session already records a
    // banner.
    EXPECT_TRUE(std::none_of(ads.begin(), ads.end(), [](auto& a) { return a.kind == "reward"; }))
        << "full health shows no video";

    auto* health = vehicle().GetComponent<VehiclesHealth>();
    // 125 - 60 = 65, which is below stock, so the video is now offered.
    health->Damage(60);  // 65 of 100
    rewardSucceeds = false;
    // A Ref turns false once its object is destroyed, so it tells whether the old vehicle still
    // exists without touching it.
    Ref<GameObject> before(&vehicle());
    gm->RecoverHealth();
    ASSERT_EQ(ads.back().placement, "RecoverHealth");
    RunFrames(1);
    EXPECT_TRUE(before) << "a video that did not end in success changes nothing";

    rewardSucceeds = true;
    VehicleBridge::Teleport(vehicle(), {1, 1, 12}, Quaternion::identity());
    gm->RecoverHealth();
    ASSERT_TRUE(gm->player);
    EXPECT_NE(gm->player.get(), before.get());
    auto* fresh = gm->player->GetComponent<VehiclesHealth>();
    // The bought level would give 125; the fresh vehicle has 100 because the repair sets
    // recoverHealth before the spawn, and the spawn clears it again.
    EXPECT_FLOAT_EQ(fresh->curentHealth(), 100) << "stock health, no armour, after the repair";
    EXPECT_FALSE(GameDefault::recoverHealth);
    EXPECT_EQ(gm->player->transform().position(), (Vector3{1, 1, 12}));
    EXPECT_EQ(level().player.get(), gm->player.get());
    // The old vehicle goes away only with the next frame. Until then both exist, so the count of
    // objects tagged Player is right only after this step.
    RunFrames(1);
    EXPECT_FALSE(before);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
}

TEST_F(SessionTest, TheSpeedReadOutShowsKmhAndCapsAtTheTopSpeed) {
    StartSession();
    auto* show = FindObjectOfType<SpeedvehicleShow>();
    auto hud = FindGameSceneHud();
    hud.controls->input.throttle = 1;
    RunFor(3);
    float speed = VehicleBridge::SpeedKmh(vehicle());
    // The second half lowers the top speed to 12.5 and needs the vehicle to be well above that, so
    // a slow start must stop the test here.
    ASSERT_GT(speed, 20);
    float top = VehicleBridge::TopSpeed(vehicle());
    EXPECT_FLOAT_EQ(top, 70) << "the catalogue's stock top speed";
    EXPECT_EQ(show->speedTxt->text, Format::Number(speed, "0") + "\nKMH");
    EXPECT_NEAR(show->speedFill->fillAmount, speed / top, 1e-4);

    // With the top speed now below the real speed, the text shows the cap with its decimal, while
    // a normal reading is rounded to whole km/h. The bar still divides the real speed by the cap:
    // anything above 12.5 fills more than 1.
    VehicleBridge::SetTopSpeed(vehicle(), 12.5f);
    hud.controls->input = {};
    RunFrames(1);
    EXPECT_EQ(show->speedTxt->text, "12.5\nKMH");
    EXPECT_GT(show->speedFill->fillAmount, 1) << "the fill is not clamped here";
}

TEST_F(SessionTest, TheBoughtSpeedLevelSetsTheTopSpeedAndBoostRaisesItByHalf) {
    GameDefault::SetLevelSpeedVehicle(0);
    GameDefault::SetLevelSpeedVehicle(0);  // Rustbucket level 2: 86 km/h
    StartSession();
    EXPECT_FLOAT_EQ(VehicleBridge::TopSpeed(vehicle()), 86);
    auto hud = FindGameSceneHud();
    hud.controls->input.boost = true;
    RunFor(0.5);
    // 86 * 1.5 = 129. The raise is worked out from the bought speed and not added up frame by
    // frame, as half a second of boost still gives 129, and letting go returns to 86.
    EXPECT_FLOAT_EQ(VehicleBridge::TopSpeed(vehicle()), 129);
    // No throttle is given in this test, so the movement comes from boost alone.
    EXPECT_GT(VehicleBridge::SpeedKmh(vehicle()), 5) << "boost drives at full throttle";
    hud.controls->input.boost = false;
    RunFrames(2);
    EXPECT_FLOAT_EQ(VehicleBridge::TopSpeed(vehicle()), 86);
}

struct FinishCase {
    int selection, open;
    int selectionAfter, openAfter;
    const char* nextScene;
};

class FinishTest : public SessionTest, public ::testing::WithParamInterface<FinishCase> {};

// Progress is written at once on entry, while the change to Complete waits two seconds; 1.9 s is
// still Play and 2.1 s is not. Leaving in between would therefore keep the progress.
TEST_P(FinishTest, TheFinishRecordsProgressThenCompletesTwoSecondsLater) {
    const auto c = GetParam();
    GameDefault::LevelSelection(c.selection);
    GameDefault::LevelOpen(c.open);
    StartSession();
    auto* end = FindObjectOfType<LevelEndTrigger>();
    end->Enter(vehicle());
    // A second pass would raise the selection again and play the fanfare twice, so the single clip
    // below also proves that it was ignored.
    end->Enter(vehicle());  // once only
    EXPECT_EQ(GameDefault::LevelSelection(), c.selectionAfter);
    EXPECT_EQ(GameDefault::LevelOpen(), c.openAfter);
    EXPECT_TRUE(end->confetties->activeSelf());
    EXPECT_EQ(clips, (std::vector<std::string>{"Sounds/fanfare 100 1 0"}));
    RunFor(1.9);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
    RunFor(0.2);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete);
    ASSERT_FALSE(ads.empty());
    EXPECT_EQ(ads.back().kind, "inter");
    EXPECT_EQ(ads.back().placement, "ShowInterComplete");
    std::string car = " Rustbucket";
    // The selection has already moved on by one, and as it counts from 0 its new value is the
    // finished level's number counted from 1. The event with the car comes just before the one for
    // all cars.
    EXPECT_EQ(events.back(), "win all " + std::to_string(c.selectionAfter));
    EXPECT_EQ(events[events.size() - 2], "win " + std::to_string(c.selectionAfter) + car);

    gm->NextLevel();
    RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, c.nextScene);
}

// LevelOpen rises only if the newest level was finished: from 0 it becomes 1, but finishing
// selection 2 with 5 open leaves 5. After selection 9 there is no further level, so NextLevel
// leads to the menu.
INSTANTIATE_TEST_SUITE_P(Progress, FinishTest,
                         ::testing::Values(FinishCase{0, 0, 1, 1, "GameScene"},     // newest level
                                           FinishCase{2, 5, 3, 5, "GameScene"},     // an older one
                                           FinishCase{9, 9, 10, 10, "MainMenu"}));  // the last

TEST_F(SessionTest, PauseStopsTimeAndRestartAndMenuResetIt) {
    StartSession();
    gm->Pause();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
    EXPECT_EQ(Time::timeScale(), 0);
    gm->PauseToMainMenu();
    // The time scale has to be back at 1 before the menu loads, or the pause would carry over into
    // it.
    EXPECT_EQ(Time::timeScale(), 1);
    RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

struct BadLevel {
    const char* name;
    const char* drop;  // key removed from the fixture
    const char* expected;
};

class BadLevelTest : public SessionTest, public ::testing::WithParamInterface<BadLevel> {};

// One key is taken out of an otherwise valid level, so the error can come only from that key. The
// message counts from 1: selection 4 is reported as Level 5. The manager's Instance must be empty
// afterwards, so that nothing in the menu reaches a level that was not built.
TEST_P(BadLevelTest, AMalformedLevelIsReportedWithItsNumberAndGoesBackToTheMenu) {
    auto level = FixtureLevel();
    level.erase(GetParam().drop);
    GameDefault::LevelSelection(4);
    StartSession(level, false);
    EXPECT_EQ(buildError, GetParam().expected);
    EXPECT_TRUE(log.Contains("[GameManager] Level 5 could not be loaded; back to the menu"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_EQ(GameManager::Instance.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Assets, BadLevelTest,
                         ::testing::Values(BadLevel{"start", "start", "it has no start"},
                                           BadLevel{"finish", "finish", "it has no finish"},
                                           BadLevel{"checkpoints", "checkpoints",
                                                    "it has no checkpoints"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, AMissingLevelAssetNamesTheLevelAndAPieceErrorNamesThePiece) {
    EXPECT_EQ(LevelBuilder::Load(99), nullptr);
    EXPECT_TRUE(log.Contains("[Level] Level 99: \"Levels/Level 99\" is missing or not valid JSON"));
    auto bad = FixtureLevel();
    // Only the middle number is zero, so one bad side is enough for the whole piece to be refused.
    // The error names it by its list and index, road[0].
    bad["road"][0]["size"] = {9, 0, 10};
    std::string error;
    EXPECT_EQ(LevelBuilder::Build(bad, "Bad", error), nullptr);
    EXPECT_EQ(error, "road[0].size must be above zero");
    // A failed Build has to remove what it had already made, because the caller gets nullptr and
    // has nothing to destroy.
    EXPECT_EQ(GameObject::Find("Bad"), nullptr) << "nothing is left behind";
}

TEST_F(SessionTest, EveryShippedLevelBuildsWithCheckpointsFinishAndCrusher) {
    // Levels are numbered from 1 here, unlike LevelSelection. Each is destroyed at the end of its
    // turn, so the shipped levels do not pile up in one scene.
    for (int n = 1; n <= garvo->totalLevel; ++n) {
        SCOPED_TRACE(n);
        Engine::BuildScope scope;
        auto* g = LevelBuilder::Load(n);
        ASSERT_NE(g, nullptr);
        auto* cps = g->transform().Find("CheckPoints");
        ASSERT_NE(cps, nullptr);
        EXPECT_GE(cps->childCount(), 3u);
        EXPECT_NE(g->transform().Find("Crusher"), nullptr);
        EXPECT_NE(g->transform().Find("Finish"), nullptr);
        EXPECT_GT(g->GetComponent<LevelPath>()->points.size(), 20u);
        Destroy(g);
    }
}

// While no key is held and no pad is connected the controls read the on-screen pedals alone;
// that reading must be the one keys, pads and pedals give together with every key and pad
// released (a connected pad at rest makes the controls take the full reading).
class DriveControlsInput : public test::Harness {};

TEST_F(DriveControlsInput, OnScreenPedalsReadTheSameWithOrWithoutAPadAtRest) {
    auto* go = GameObject::Create("Controls");
    auto* controls = go->AddComponent<DriveControls>();
    const char* names[] = {"Gas", "Brake", "Left", "Right", "Boost"};
    Selectable* pedals[5] = {};
    for (int i = 0; i < 5; ++i)
        pedals[i] = GameObject::Create(names[i], &go->transform())->AddComponent<Selectable>();
    controls->gas = pedals[0];
    controls->brake = pedals[1];
    controls->left = pedals[2];
    controls->right = pedals[3];
    controls->boost = pedals[4];
    // The sign bit of steer is compared as well, since 0.0 and -0.0 are equal under == and a
    // difference between the two readings would go unnoticed.
    auto same = [](const VehicleInput& a, const VehicleInput& b) {
        return a.throttle == b.throttle && a.brake == b.brake && a.steer == b.steer &&
               std::signbit(a.steer) == std::signbit(b.steer) && a.boost == b.boost &&
               a.handbrake == b.handbrake;
    };
    // Each of the 32 numbers is one set of held pedals, with bit i for pedal i in the order of
    // names. 12 is binary 01100, so left and right are both held and steer is 1 - 1 = 0; 4 is left
    // alone and gives -1.
    for (int held = 0; held < 32; ++held) {
        for (int i = 0; i < 5; ++i) pedals[i]->SetPressed((held >> i) & 1);
        ASSERT_TRUE(Input::NothingHeld());
        const VehicleInput alone = controls->PlayerInput();
        // A connected pad makes NothingHeld false although nothing on it is pressed, which forces
        // the full reading. It must be disconnected before the next round, or the ASSERT at its
        // start fails.
        Input::PadConnected(7);
        ASSERT_FALSE(Input::NothingHeld());
        const VehicleInput full = controls->PlayerInput();
        Input::PadDisconnected(7);
        EXPECT_TRUE(same(alone, full)) << "pedals held: " << held;
        EXPECT_EQ(alone.throttle, (held & 1) ? 1.0f : 0.0f) << held;
        EXPECT_EQ(alone.steer, ((held >> 3) & 1) - ((held >> 2) & 1)) << held;
    }
    // A held key is read again: the controls are not stuck on the pedals.
    for (auto& p : pedals) p->SetPressed(false);
    // The pedals were let go first, so the throttle can come only from the key.
    Input::SetKey(KeyCode::W, true);
    EXPECT_FALSE(Input::NothingHeld());
    EXPECT_EQ(controls->PlayerInput().throttle, 1.0f);
    // Space goes down before W comes up, so some key is held throughout and the change of keys
    // does not pass through the pedals-only reading.
    Input::SetKey(KeyCode::Space, true);
    Input::SetKey(KeyCode::W, false);
    EXPECT_TRUE(controls->PlayerInput().handbrake);
    Input::ReleaseAll();
    EXPECT_TRUE(Input::NothingHeld()) << "letting go of everything leaves nothing held";
    EXPECT_EQ(controls->PlayerInput().throttle, 0.0f);
}

}  // namespace
}  // namespace wy
