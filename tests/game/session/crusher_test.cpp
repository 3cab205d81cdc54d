// The crusher finale: the model for the selected crusher, the camera hand-over, the lift, the
// 21 coin bursts with their value, the parts breaking off and the drop.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "game/session/CoinsEndAnim.h"
#include "game/session/CrusherModels.h"
#include "game/session/LevelCheckSawTrigger.h"
#include "game/session/LevelPhysics.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehiclesHealth.h"
#include "platform/UI.h"

namespace wy {
namespace {

using test::SessionTest;

// The two expected numbers are tied together: value is total / 210 in whole numbers, times 5. A
// total of 799 gives 3 and so 15, and 3525 gives 16 and so 80, so a row with a new total needs its
// value worked out again.
struct BurstCase {
    int level;  // LevelSelection when the sequence runs
    int vehicle, bonusLevel;
    float hp;
    int crusher, crusherLevel;
    float crusherBonus;  // < 0: the catalogue's own value
    int total, value;
};

class BurstTest : public SessionTest, public ::testing::WithParamInterface<BurstCase> {};

// No session is started here. Both static functions take their input from GameDefault and the
// crusher catalogue, so the settings have to be in place before the first EXPECT.
TEST_P(BurstTest, BurstValueFollowsLevelBonusHealthAndCrusher) {
    const auto& c = GetParam();
    GameDefault::LevelSelection(c.level);
    GameDefault::SelectVehicle(c.vehicle);
    // SetLevelBonusVehicle and SetCrusherUp raise the level by one per call, so both loops run as
    // often as the wanted level.
    for (int i = 0; i < c.bonusLevel; ++i) GameDefault::SetLevelBonusVehicle(c.vehicle);
    GameDefault::SelectionCrusher(c.crusher);
    for (int i = 0; i < c.crusherLevel; ++i) GameDefault::SetCrusherUp(c.crusher);
    // The bonus is overwritten at the index of the level just bought, which is the entry the total
    // depends on. Zero counts as an override; a negative number leaves the catalogue as it is.
    if (c.crusherBonus >= 0)
        garvo->crusherData->crusher[c.crusher].upgradeInfores[c.crusherLevel].bonus =
            c.crusherBonus;
    GameDefault::hpVehicleFinish = c.hp;
    EXPECT_EQ(LevelCheckSawTrigger::BurstTotal(), c.total);
    EXPECT_EQ(LevelCheckSawTrigger::BurstValue(), c.value);
}

// The first two rows differ only in the crusher bonus. Going from 5 to 2 takes 60 off the total,
// yet 900 / 210 rounds down to 4 and 840 / 210 is exactly 4, so both pay 20. 840 sits right on the
// step: 839 would pay 15.
INSTANTIATE_TEST_SUITE_P(
    Values, BurstTest,
    ::testing::Values(BurstCase{1, 0, 2, 0.5f, 0, 1, 2, 840, 20},   // bonus 10, crusher bonus 2
                      BurstCase{1, 0, 2, 0.5f, 0, 1, -1, 900, 20},  // catalogue bonus 5
                      BurstCase{0, 0, 0, 0, 0, 0, -1, 450, 10},
                      BurstCase{9, 3, 3, 1, 2, 3, -1, 3525, 80},
                      BurstCase{3, 0, 0, 0.333f, 0, 0, -1, 799, 15}));

TEST_F(SessionTest, TheCrusherBuildsTheGoldModelOnlyWhenFullyUpgraded) {
    GameDefault::SelectionCrusher(0);
    for (int i = 0; i < 2; ++i) GameDefault::SetCrusherUp(0);
    StartSession();
    auto* saw = FindObjectOfType<LevelCheckSawTrigger>();
    ASSERT_NE(saw->saw(), nullptr);
    EXPECT_EQ(saw->saw()->name, "Jaw Breaker");
    EXPECT_EQ(saw->saw()->transform().localScale(), (Vector3{1.3f, 1.3f, 1.3f}));
    ASSERT_EQ(saw->listObj().size(), 3u);
    for (auto& o : saw->listObj()) EXPECT_TRUE(o);
    EXPECT_EQ(saw->listObj()[1]->name, "Plate");

    GameDefault::SetCrusherUp(0);  // level 3, the last
    SceneManager::LoadScene("GameScene");
    RunFrames(2);
    // The trigger is looked up again because the reload builds the scene anew; the pointer taken
    // before it must not be used.
    saw = FindObjectOfType<LevelCheckSawTrigger>();
    EXPECT_EQ(saw->saw()->name, "Jaw Breaker Gold");
}

TEST_F(SessionTest, EveryCatalogueCrusherModelHasThePlatesTheDropNeeds) {
    for (auto& c : garvo->crusherData->crusher)
        for (auto& model : c.crusherUp) {
            SCOPED_TRACE(model);
            auto* m = CrusherModels::Create(model, {}, Quaternion::identity());
            ASSERT_NE(m, nullptr);
            auto* frame = m->transform().GetChild(0);
            ASSERT_NE(frame, nullptr);
            // The plates are reached by child index alone (0, then 1 or 2, then 1), so reordering
            // a model's children breaks this path. Each ASSERT stops the test before a missing
            // child would be dereferenced.
            for (size_t side : {1u, 2u}) {
                ASSERT_NE(frame->GetChild(side), nullptr);
                ASSERT_NE(frame->GetChild(side)->GetChild(1), nullptr);
                EXPECT_TRUE(LevelPhysics::CollidersEnabled(
                    frame->GetChild(side)->GetChild(1)->gameObject()));
            }
        }
}

TEST_F(SessionTest, DrivingIntoTheCrusherHandsOverLiftsShowsBurstsAndDrops) {
    GameDefault::LevelSelection(1);
    StartSession();
    auto* saw = FindObjectOfType<LevelCheckSawTrigger>();
    auto* health = vehicle().GetComponent<VehiclesHealth>();
    health->Damage(40);
    GameObject* cam = saw->camera.get();
    // Read before the entry, while the camera still stands at its final place; the hand-over then
    // moves it away and lets it travel back here.
    Vector3 camTarget = cam->transform().position();

    // the vehicle arrives on the crusher's pad; the trigger sees it in the next step
    Vector3 pad = saw->objStop->transform().position() + Vector3{0, 1.5f, 0};
    VehicleBridge::Teleport(vehicle(), pad, Quaternion::identity());
    RunFrames(2);
    ASSERT_TRUE(gm->isCheckSaw);
    // The finish health is a share of stock: 100 - 40 leaves 60, stored as 0.6.
    EXPECT_FLOAT_EQ(GameDefault::hpVehicleFinish, 0.6f);
    EXPECT_FALSE(gm->controlerHub->activeSelf());
    EXPECT_FALSE(gm->driveCamera->activeSelf());
    EXPECT_TRUE(cam->activeSelf());
    EXPECT_GT(Vector3::Distance(cam->transform().position(), camTarget), 1)
        << "starts where the driving camera was";

    RunFor(1.95);
    EXPECT_LT(Vector3::Distance(cam->transform().position(), camTarget), 0.05f);
    // The vehicle arrived 1.5 above objStop and is expected at 3.5, so the lift raises it by 2.
    Vector3 lifted = saw->objStop->transform().position() + Vector3{0, 3.5f, 0};
    EXPECT_LT(Vector3::Distance(vehicle().transform().position(), lifted), 0.3f);

    // a second entry: the camera hand-over and the finish health stay as they were
    health->Damage(20);
    // Health is now 40, so a second hand-over that recorded it again would give 0.4 instead of
    // 0.6. The entry does start another run of bursts, which is why 42 are counted below.
    saw->Enter(vehicle());
    EXPECT_FLOAT_EQ(GameDefault::hpVehicleFinish, 0.6f);

    // Counted while the vehicle is whole, so that the zero checked later shows a change and not a
    // vehicle without parts.
    int parts = VehicleBridge::AttachedPartCount(vehicle());
    EXPECT_GT(parts, 0);
    RunFor(7.5);  // 9.5 s after the first entry
    for (auto& o : saw->listObj()) EXPECT_FALSE(LevelPhysics::CollidersEnabled(*o));
    EXPECT_EQ(VehicleBridge::AttachedPartCount(vehicle()), 0) << "the parts broke off";
    // the vehicle drops into the pit and leaves the trigger, which is solid from then on
    RunFor(0.8);
    EXPECT_LT(vehicle().transform().position().y, saw->objStop->transform().position().y - 2);
    EXPECT_FALSE(LevelPhysics::IsTrigger(saw->gameObject()));
    RunFor(4.2);
    EXPECT_EQ(saw->burstsShown(), 42) << "21 bursts per entry";
    EXPECT_LT(saw->burstsCreated(), 21) << "finished bursts are reused";
    EXPECT_TRUE(saw->detachableParts());
    // The division comes first and drops the remainder, so 15 stands for any total from 630 to
    // 839.
    int value = (LevelCheckSawTrigger::BurstTotal() / 210) * 5;
    EXPECT_EQ(value, 15) << "level 1, no bonus, health 0.6, stock crusher";
    auto* burst = saw->listObjCoin().front().get();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->GetComponent<CoinsEndAnim>()->number->GetComponent<Text>()->text, "+15");
}

TEST_F(SessionTest, ThePartsBreakOffWithTheSeventeenthBurst) {
    StartSession();
    auto* saw = FindObjectOfType<LevelCheckSawTrigger>();
    Vector3 pad = saw->objStop->transform().position() + Vector3{0, 1.5f, 0};
    VehicleBridge::Teleport(vehicle(), pad, Quaternion::identity());
    // RunUntil stops at the first frame that meets the condition. The exact 16 on the next line
    // also shows that no single frame brought two bursts, which the comparison with the 17th
    // relies on.
    ASSERT_TRUE(RunUntil([&] { return saw->burstsShown() >= 16; }, 10));
    EXPECT_EQ(saw->burstsShown(), 16);
    EXPECT_FALSE(saw->detachableParts());
    EXPECT_GT(VehicleBridge::AttachedPartCount(vehicle()), 0) << "still whole at the 16th";
    ASSERT_TRUE(RunUntil([&] { return saw->burstsShown() >= 17; }, 1));
    EXPECT_TRUE(saw->detachableParts());
    EXPECT_EQ(VehicleBridge::AttachedPartCount(vehicle()), 0);
}

TEST_F(SessionTest, ACoinBurstRisesDriftsAndReturnsWhenShownAgain) {
    auto* burst = Instantiate(LevelCheckSawTrigger::DefaultCoinBurst());
    auto* anim = burst->GetComponent<CoinsEndAnim>();
    anim->SetText(35);
    EXPECT_EQ(anim->number->GetComponent<Text>()->text, "+35");
    Vector3 start = anim->number->transform().localPosition();
    RunFor(0.5);
    Vector3 p = anim->number->transform().localPosition();
    // Half a second lifts the number by half a unit, so it rises at one unit per second.
    EXPECT_NEAR(p.y - start.y, 0.5f, 0.02f);
    EXPECT_GT(p.x, start.x);
    // This makes 1.5 s in total, past the turn at one second.
    RunFor(1.0);  // the drift turned after a second
    EXPECT_LT(anim->change, 0);
    // Finished bursts are reused, so switching one off and on has to put the number back;
    // otherwise a reused burst would begin where the last one ended.
    burst->SetActive(false);
    burst->SetActive(true);
    EXPECT_EQ(anim->number->transform().localPosition(), start);
}

}  // namespace
}  // namespace wy
