// Vehicle health: armour from the bought level, the shield, damage bands with their effects and
// sounds, the armour drop, the crusher's tenfold damage and the HUD read-out.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "game/session/ButtonZfix.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Time.h"
#include "platform/physics/VehicleTemplate.h"

namespace wy {
namespace {

using test::SessionTest;

// Armoured builds a separate bare car, not the vehicle the session spawns, so a test can choose
// its armour sets and read the effects directly. The tests about wheels and template armour use
// vehicle() instead, because this car has neither.
class HealthTest : public SessionTest {
  protected:
    // A vehicle object with `levels` armour sets of two pieces each, set up for vehicle 0.
    VehiclesHealth* Armoured(int levels) {
        Engine::BuildScope scope;
        auto* car = GameObject::Create("Car");
        auto* h = car->AddComponent<VehiclesHealth>();
        for (int k = 1; k <= levels; ++k) {
            auto* a = GameObject::Create("Armour " + std::to_string(k), &car->transform());
            GameObject::Create("Plate A", &a->transform());
            GameObject::Create("Plate B", &a->transform());
            // The sets start hidden, so a visible one after InitHealth was switched on by it.
            a->SetActive(false);
            h->UpgradeVehicle.emplace_back(a);
        }
        auto fx = [&](const char* n) {
            return GameObject::Create(n, &car->transform())->AddComponent<ParticleEffect>();
        };
        h->particle = fx("Sparks");
        h->fire = fx("Fire");
        h->smoke = fx("Smoke");
        // Smoke starts as an inactive object, unlike sparks and fire, so the band tests can tell
        // whether damage activated it as well as played it.
        h->smoke->gameObject().SetActive(false);
        return h;
    }
    Text& healthText() { return *gm->healthText; }
};

// Health goes 150, 149, 104, 98 and then falls once more. The stock check comes before the damage
// of the same collision, so the hit that takes 104 to 98 still finds the car above 100 and keeps
// the armour, and only the following one drops it.
TEST_F(HealthTest, BoughtHealthShowsItsArmourAndCountsAboveStockAsShield) {
    GameDefault::SetLevelHpVehicle(0);
    GameDefault::SetLevelHpVehicle(0);  // level 2: 150 of stock 100
    StartSession();
    auto* h = Armoured(3);
    h->InitHealth(0);
    EXPECT_FLOAT_EQ(h->maxHealth, 150);
    EXPECT_FLOAT_EQ(h->curentHealth(), 150);
    EXPECT_FALSE(h->UpgradeVehicle[0]->activeSelf());
    // The set shown is the one at index level - 1, so level 2 shows the second set and hides the
    // others.
    EXPECT_TRUE(h->UpgradeVehicle[1]->activeSelf());
    EXPECT_FALSE(h->UpgradeVehicle[2]->activeSelf());
    EXPECT_EQ(h->listObjCount(), 2u);
    EXPECT_FLOAT_EQ(gm->healtFill->fillAmount, 1);
    // The shield is the health above stock divided by stock: (150 - 100) / 100 = 0.5. The health
    // bar and its text stay at full meanwhile.
    EXPECT_FLOAT_EQ(gm->shieldFill->fillAmount, 0.5f);
    EXPECT_EQ(healthText().text, "100%");

    // a collision of impulse 5000 costs one point; the body does not dent above stock
    h->OnVehicleCollision({0, 0, 5000}, {});
    EXPECT_FLOAT_EQ(h->curentHealth(), 149);
    h->Damage(45);                                // 104
    h->OnVehicleCollision({0, 5000 * 6, 0}, {});  // checked at 104: armour stays, then 98
    EXPECT_EQ(h->listObjCount(), 2u);
    EXPECT_FLOAT_EQ(h->curentHealth(), 98);
    // The children are checked besides listObjCount, because an emptied list alone would not show
    // that the pieces left the car.
    Transform* armour = &h->UpgradeVehicle[1]->transform();
    EXPECT_EQ(armour->childCount(), 2u);
    // the first collision after falling below stock drops every piece
    h->OnVehicleCollision({0, 0, 5000}, {});
    EXPECT_EQ(h->listObjCount(), 0u);
    EXPECT_EQ(armour->childCount(), 0u) << "the pieces fell off";
    EXPECT_TRUE(h->isCheck());
}

TEST_F(HealthTest, ARepairedVehicleStartsAtStockWithoutArmour) {
    GameDefault::SetLevelHpVehicle(0);
    StartSession();
    auto* h = Armoured(3);
    // Set after StartSession on purpose: spawning the session's own vehicle clears this flag, so
    // setting it earlier would leave nothing for the InitHealth call below.
    GameDefault::recoverHealth = true;
    h->InitHealth(0);
    // The bought level would give 125; the repair starts at stock 100, and with nothing above
    // stock the shield is 0. The flag is used up by this one InitHealth.
    EXPECT_FLOAT_EQ(h->curentHealth(), 100);
    for (auto& a : h->UpgradeVehicle) EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(GameDefault::recoverHealth);
    EXPECT_FLOAT_EQ(gm->shieldFill->fillAmount, 0);
}

// The expected fire number is the effect's maxParticles: 100 while no band has been entered, then
// 6, 50 and 410 as health falls.
struct BandCase {
    const char* name;
    std::vector<float> damages;  // applied one after another to stock 100
    bool particle;
    int fire;
    bool smoke;
    int sounds;
};

class BandTest : public HealthTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandTest, DamageBandsStartEffectsAndPlayTheSoundOncePerBand) {
    const auto& c = GetParam();
    // Needed for the damage to count at all, since Damage has no effect outside a running level.
    StartSession();
    auto* h = Armoured(0);
    h->InitHealth(0);
    for (float d : c.damages) h->Damage(d);
    EXPECT_EQ(h->particle->isPlaying(), c.particle);
    EXPECT_EQ(h->fire->maxParticles, c.fire);
    EXPECT_EQ(h->smoke->gameObject().activeSelf(), c.smoke);
    EXPECT_EQ(h->smoke->isPlaying(), c.smoke);
    EXPECT_EQ(brokenSounds, c.sounds);
    EXPECT_EQ(h->soundsPlayed(), c.sounds);
}

// The limits at 75, 50 and 25 are strict, so exactly 75 changes nothing. The row 26, 25, 25, 23
// passes 74, 49, 24 and ends at exactly 1, with three sounds and no smoke. A single hit of 80
// lands at 20 and plays one sound, not one for each limit it skipped. Smoke needs less than 1, as
// with 30, 30, 30, 9.5, which leaves 0.5.
INSTANTIATE_TEST_SUITE_P(
    Bands, BandTest,
    ::testing::Values(BandCase{"exactly75", {25}, false, 100, false, 0},
                      BandCase{"just_below_75", {25.01f}, true, 6, false, 1},
                      BandCase{"twice_in_one_band", {26, 2, 2}, true, 6, false, 1},
                      BandCase{"through_every_band", {26, 25, 25, 23}, true, 50, false, 3},
                      BandCase{"straight_below_25", {80}, true, 50, false, 1},
                      BandCase{"below_one_percent", {30, 30, 30, 9.5f}, true, 410, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, TheCrusherMultipliesDamageAndHealthStopsAtZero) {
    StartSession();
    auto* h = Armoured(0);
    h->InitHealth(0);
    gm->isCheckSaw = true;
    // An impulse of 5000 costs one point on the road; with isCheckSaw set it costs ten, so 100
    // becomes 90.
    h->OnVehicleCollision({5000, 0, 0}, {});
    EXPECT_FLOAT_EQ(h->curentHealth(), 90);
    h->Damage(500);
    EXPECT_FLOAT_EQ(h->curentHealth(), 0);
    h->Damage(5);
    EXPECT_FLOAT_EQ(h->curentHealth(), 0);
    EXPECT_FLOAT_EQ(h->GetHealth(), 0);
    EXPECT_FLOAT_EQ(gm->healtFill->fillAmount, 0.02f) << "the bar never shows empty";
}

// InitHealth works without a session, so the car has its full 100 here, but the hit of 50 is
// dropped because no level is being played.
TEST_F(HealthTest, DamageOutsideALevelIsIgnored) {
    auto* h = Armoured(0);
    h->InitHealth(0);
    h->Damage(50);
    EXPECT_FLOAT_EQ(h->curentHealth(), 100);
}

struct HudCase {
    float ratio;
    const char* text;
    float fill;
    bool pulse;
};

// 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties: the first goes down to 12,
// the second up to 38. Rounding halves up would give 13. The pulse limit is strict, so 0.5 does
// not pulse and 0.49 does. At 0.01 the bar is held at 0.02 while the text still says 1%.
TEST_F(HealthTest, TheHudRoundsHalvesToEvenAndPulsesBelowHalf) {
    StartSession();
    for (auto c : {HudCase{0.125f, "12%", 0.125f, true}, HudCase{0.375f, "38%", 0.375f, true},
                   HudCase{0.01f, "1%", 0.02f, true}, HudCase{0.5f, "50%", 0.5f, false},
                   HudCase{0.49f, "49%", 0.49f, true}, HudCase{1, "100%", 1, false}}) {
        SCOPED_TRACE(c.ratio);
        gm->OnHealthChanged(c.ratio);
        EXPECT_EQ(gm->healthText->text, c.text);
        EXPECT_FLOAT_EQ(gm->healtFill->fillAmount, c.fill);
        EXPECT_EQ(gm->zfix->activace, c.pulse);
    }
    gm->OnHealthChanged(0);
    Color low = gm->carHealthFill->color;
    gm->OnHealthChanged(1);
    EXPECT_NE(gm->carHealthFill->color, low) << "the colour follows the gradient";
}

// The car follows upgrades of the vehicle number it was given in InitHealth, here 0, so InitHealth
// must come before the purchases. The change for vehicle 1 passes it by.
TEST_F(HealthTest, AHealthUpgradeShowsTheNewArmourAtOnce) {
    auto* h = Armoured(3);
    h->InitHealth(0);
    GameDefault::SetLevelHpVehicle(0);  // raises the change for vehicle 0
    EXPECT_TRUE(h->UpgradeVehicle[0]->activeSelf());
    GameDefault::SetLevelHpVehicle(1);  // another vehicle: nothing changes
    EXPECT_TRUE(h->UpgradeVehicle[0]->activeSelf());
    GameDefault::SetLevelHpVehicle(0);
    EXPECT_FALSE(h->UpgradeVehicle[0]->activeSelf());
    EXPECT_TRUE(h->UpgradeVehicle[1]->activeSelf());
    EXPECT_TRUE(log.Contains("2"));
}

// The waits are chosen around the two limits: 0.5 + 4.6 = 5.1 s is just past the five seconds of
// pulsing, 7.6 s is still within the rest, and 8.2 s is just past its end. Longer frames or other
// waits could step over a phase.
TEST_F(HealthTest, TheRepairButtonPulsesForFiveSecondsThenRestsThree) {
    StartSession();
    auto* z = gm->zfix.get();
    RunFrames(2);
    EXPECT_EQ(z->transform().localScale(), Vector3::one());
    z->activace = true;
    RunFor(0.5);
    float grown = z->transform().localScale().x;
    EXPECT_NE(grown, 1.0f);
    RunFor(4.6);
    EXPECT_TRUE(z->isDelay);
    Vector3 held = z->transform().localScale();
    RunFor(2.5);
    EXPECT_EQ(z->transform().localScale(), held) << "no change while resting";
    RunFor(0.6);
    EXPECT_FALSE(z->isDelay);
    EXPECT_GT(z->delayTime, 4.0f) << "the pulse time starts again at 5";
    // Clearing the flag resets the scale within one frame, so the button does not stay at the size
    // it had in mid-pulse.
    z->activace = false;
    RunFrames(1);
    EXPECT_EQ(z->transform().localScale(), Vector3::one());
}

}  // namespace
}  // namespace wy

namespace wy {
namespace {

TEST_F(HealthTest, AtZeroHealthTheWheelsComeOff) {
    StartSession();
    auto& v = vehicle();
    ASSERT_EQ(VehicleBridge::WheelCount(v), 4);
    auto* h = v.GetComponent<VehiclesHealth>();
    // This leaves exactly one point, which shows that the wheels hold until health is really zero.
    h->Damage(99);
    EXPECT_EQ(VehicleBridge::AttachedWheelCount(v), 4);
    h->Damage(5);
    EXPECT_FLOAT_EQ(h->curentHealth(), 0);
    EXPECT_EQ(VehicleBridge::AttachedWheelCount(v), 0);
    h->Damage(5);  // asks again; nothing left to take off
    EXPECT_EQ(VehicleBridge::AttachedWheelCount(v), 0);
}

TEST_F(HealthTest, ASpawnedVehicleCarriesItsTemplateArmourAndDropsItBelowStock) {
    GameDefault::SetLevelHpVehicle(0);  // 125 of stock 100, armour set 1
    StartSession();
    auto& v = vehicle();
    auto* h = v.GetComponent<VehiclesHealth>();
    ASSERT_EQ(h->UpgradeVehicle.size(), 3u);
    EXPECT_TRUE(h->UpgradeVehicle[0]->activeSelf());
    size_t pieces = h->listObjCount();
    EXPECT_GT(pieces, 0u);
    // 125 - 30 = 95 is below stock, but Damage by itself is not what sheds the armour; the
    // collision that follows makes the check and drops it.
    h->Damage(30);
    h->OnVehicleCollision({0, 0, 5000}, v.transform().position());
    EXPECT_EQ(h->listObjCount(), 0u);
    EXPECT_EQ(h->UpgradeVehicle[0]->transform().childCount(), 0u) << "every piece came off";
}

TEST_F(HealthTest, ATemplateThatCannotDriveIsRefusedAndTheLevelGoesBackToTheMenu) {
    // The catalogue entry is changed before the session starts, because the template is loaded by
    // this name when the vehicle is spawned.
    garvo->vehiclesData->vehicle[0].vehicles = "No Such Car";
    StartSession(test::FixtureLevel(), false);
    EXPECT_TRUE(log.ContainsPart("[Vehicle] Template \"No Such Car\" refused"));
    EXPECT_TRUE(log.ContainsPart("the selected vehicle could not be spawned; back to the menu"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(HealthTest, EveryCatalogueVehicleHasADrivableTemplateWithArmourForEachLevel) {
    for (int n = 0; n < garvo->VehicleCount(); ++n) {
        const auto& info = garvo->vehiclesData->vehicle[n];
        SCOPED_TRACE(info.vehicles);
        auto tpl = VehicleTemplate::Load(info.vehicles);
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(tpl->Validate(), "");
        // InitHealth picks the set at index level - 1, so a template needs one armour set for each
        // health level that can be bought.
        EXPECT_EQ(static_cast<int>(tpl->armour.size()), info.health.MaxLevel());
        EXPECT_GE(tpl->parts.size(), 4u);
    }
}

}  // namespace
}  // namespace wy
