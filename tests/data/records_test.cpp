// Defaults and computed values of the saved records, and the configuration's repair on read.

#include <gtest/gtest.h>

#include <functional>

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "platform/PlayerPrefs.h"

namespace wy {
namespace {

// The expected prices rise by 100 a level: 1000 at the start, 1500 at level 5 and 2000 at level
// 10, where the item is full and its current value equals its maximum of 270.
TEST(UpgradeItem, ComputedValuesFollowTheLevel) {
    UpgradeItem item;
    EXPECT_EQ(item.price(), 1000);
    item.currentLevel(5);
    EXPECT_EQ(item.price(), 1500);
    // Asking for the price also stores it in the saved field, so the getter is not free of side
    // effects.
    EXPECT_EQ(item._price, 1500);
    EXPECT_FALSE(item.isMax());
    item.currentLevel(10);
    EXPECT_TRUE(item.isMax());
    EXPECT_FLOAT_EQ(item.currentValue(), 270);
    EXPECT_FLOAT_EQ(item.maxValue(), 270);
    EXPECT_EQ(item.price(), 2000);
    EXPECT_EQ(item.rewardPoint(), 500);
    EXPECT_FLOAT_EQ(item.valueStep(), 2);
    EXPECT_FLOAT_EQ(item.changedValue(), 2);
}

// The factors put the price far beyond the int32 range, and the result is pinned to INT32_MIN, not
// left to whatever a conversion yields. The reward call has no expected value; it is made so that
// an overflow check in the build can catch it.
TEST(UpgradeItem, HostileNumbersDoNotOverflow) {
    UpgradeItem item;
    item.priceBase = 2000000000;
    item.priceStep = 2000000000;
    item.priceScale = 1e30f;
    item.currentLevel(2000000000);
    item.rewardPointBase = 2000000000;
    EXPECT_EQ(item.price(), INT32_MIN);
    (void)item.rewardPoint();
}

TEST(ItemData, TrialTimeFallsBackToThePreferenceUnderTheId) {
    ItemData item;
    item.id = "car_7";
    // The preference holds the tick count as decimal text. With the 100 ns ticks of .NET dates,
    // 36000000000 is one hour, so the trial is still running when it is read.
    PlayerPrefs::SetString("car_7", std::to_string(ItemData::NowTicks() + 36000000000LL));
    EXPECT_TRUE(item.isTrial());
    // Reading the trial copied the time from the preference into the field, which the test never
    // set itself.
    EXPECT_GT(item._timeTrial, 0);
    // One tick in the past is already over, and the time set here now decides instead of the hour
    // found before.
    item.timeTrial(ItemData::NowTicks() - 1);
    EXPECT_FALSE(item.isTrial());
    ItemData broken;
    broken.id = "car_8";
    // Text that is not a number counts as no trial at all, a time of 0, and does not throw.
    PlayerPrefs::SetString("car_8", "soon");
    EXPECT_EQ(broken.timeTrial(), 0);
    EXPECT_FALSE(broken.isTrial());
    // The preferences are static and outlive the test, so the keys are removed for whatever runs
    // next in this process. Only EXPECT checks come before this, so a failed one does not skip it.
    PlayerPrefs::DeleteAll();
}

TEST(LevelData, LevelIsClampedAndLevelUpCarriesTheRest) {
    LevelData level;
    level._level = 12;
    // The getter caps the level at 10. LevelUp below counts on from that and gives 11, where
    // counting from the stored 12 would give 13.
    EXPECT_EQ(level.level(), 10);
    level.process(1200);
    EXPECT_EQ(level.processComplete(), 1000);
    EXPECT_TRUE(level.isLevelUp());
    level.LevelUp();
    EXPECT_EQ(level._level, 11);
    // 1200 less the 1000 needed leaves 200, which is kept towards the next level and is too little
    // for the second call.
    EXPECT_FLOAT_EQ(level.process(), 200);
    level.LevelUp();  // no longer enough progress
    EXPECT_EQ(level._level, 11);
}

TEST(VehicleData, RankIsCachedOnceRead) {
    VehicleData v;
    v.star = 4;
    EXPECT_EQ(v.rank(), "S");
    // Four stars give S and the answer stays in _rank, so changing star alone has no effect; _rank
    // has to be reset before the new count is looked at. A count outside the known ranks, such as
    // 9, gives a dash.
    v.star = 5;
    EXPECT_EQ(v.rank(), "S");
    v._rank = "";
    EXPECT_EQ(v.rank(), "SS");
    v._rank = "";
    v.star = 9;
    EXPECT_EQ(v.rank(), "-");
}

TEST(VehicleData, UnknownStatIdUpgradesTheFirstStat) {
    VehicleData v;
    for (const char* id : {"top_speed", "acceleration"}) {
        auto s = std::make_shared<UpgradeItem>();
        s->id = id;
        v.upgrade().Add(s);
    }
    // No stat here has this id, so the upgrade goes to index 0 instead of being dropped. With a
    // matching id that stat is raised and becomes the current one.
    v.UpdateById("nitro");
    EXPECT_EQ(v.upgrade()[0]->currentLevel(), 1);
    v.UpdateById("acceleration");
    EXPECT_EQ(v.upgrade()[1]->currentLevel(), 1);
    EXPECT_EQ(v.current(), v.upgrade()[1]);
}

TEST(GameData, TemplateDefaults) {
    GameData data;
    EXPECT_EQ(data.userData->name, "YOU");
    EXPECT_EQ(data.userData->id, "");
    EXPECT_FLOAT_EQ(data.userData->levelData->processScale, 2);
    EXPECT_FALSE(data.gameConfig->adInterOpenUnitId.has_value());
    auto copy = data.Clone();
    // Clone copies the pointers and not what they point to: a change made through the copy's
    // userData or wheelDatas is seen in the original too.
    EXPECT_EQ(copy->userData, data.userData);
    EXPECT_EQ(copy->wheelDatas, data.wheelDatas);
}

// One case of the table: store writes the raw field past any setter, read goes through the getter,
// and field looks at the raw value afterwards.
struct Repair {
    const char* name;
    std::function<void(GameConfig&)> store;
    std::function<double(GameConfig&)> read;
    std::function<double(GameConfig&)> field;
    // A double holds the int and float results exactly. The 0.1f case must keep its suffix,
    // because a double 0.1 differs from the widened float and would fail the comparison.
    double expected;
};

TEST(GameConfig, GettersRepairStoredValues) {
    // The limits differ by member: rewardLevel replaces even 0, by 10, while aiSpeedScaleDelta
    // keeps 0 and replaces only a negative value, and reviceFree hands back -7 untouched.
    const Repair cases[] = {
        {"adShowFromLevel -4", [](GameConfig& c) { c._adShowFromLevel = -4; },
         [](GameConfig& c) { return c.adShowFromLevel(); },
         [](GameConfig& c) { return c._adShowFromLevel; }, 0},
        {"rewardLevel 0", [](GameConfig& c) { c._rewardLevel = 0; },
         [](GameConfig& c) { return c.rewardLevel(); },
         [](GameConfig& c) { return c._rewardLevel; }, 10},
        {"reviceCountMax -1", [](GameConfig& c) { c._reviceCountMax = -1; },
         [](GameConfig& c) { return c.reviceCountMax(); },
         [](GameConfig& c) { return c._reviceCountMax; }, 0},
        {"reviceCountDown -1", [](GameConfig& c) { c._reviceCountDown = -1; },
         [](GameConfig& c) { return c.reviceCountDown(); },
         [](GameConfig& c) { return c._reviceCountDown; }, 5},
        {"reviceNoThankCountDown -3", [](GameConfig& c) { c._reviceNoThankCountDown = -3; },
         [](GameConfig& c) { return c.reviceNoThankCountDown(); },
         [](GameConfig& c) { return c._reviceNoThankCountDown; }, 2},
        {"sugessionOnLoseStreak 0", [](GameConfig& c) { c._sugessionOnLoseStreak = 0; },
         [](GameConfig& c) { return c.sugessionOnLoseStreak(); },
         [](GameConfig& c) { return c._sugessionOnLoseStreak; }, 2},
        {"vehiclePriceBase -1", [](GameConfig& c) { c._vehiclePriceBase = -1; },
         [](GameConfig& c) { return c.vehiclePriceBase(); },
         [](GameConfig& c) { return c._vehiclePriceBase; }, 500},
        {"controlSpeedIdle -2", [](GameConfig& c) { c._controlSpeedIdle = -2; },
         [](GameConfig& c) { return c.controlSpeedIdle(); },
         [](GameConfig& c) { return c._controlSpeedIdle; }, 0},
        {"aiSpeedScaleDelta -1", [](GameConfig& c) { c._aiSpeedScaleDelta = -1; },
         [](GameConfig& c) { return c.aiSpeedScaleDelta(); },
         [](GameConfig& c) { return c._aiSpeedScaleDelta; }, 0.1f},
        {"aiSpeedScaleDelta 0 stays", [](GameConfig& c) { c._aiSpeedScaleDelta = 0; },
         [](GameConfig& c) { return c.aiSpeedScaleDelta(); },
         [](GameConfig& c) { return c._aiSpeedScaleDelta; }, 0},
        {"adBoosterReward 0", [](GameConfig& c) { c._adBoostReward = 0; },
         [](GameConfig& c) { return c.adBoosterReward(); },
         [](GameConfig& c) { return c._adBoostReward; }, 1},
        {"rankCompele 0", [](GameConfig& c) { c._rankCompele = 0; },
         [](GameConfig& c) { return c.rankCompele(); },
         [](GameConfig& c) { return c._rankCompele; }, 6},
        {"reviceFree -7 is kept", [](GameConfig& c) { c._reviceFree = -7; },
         [](GameConfig& c) { return c.reviceFree(); }, [](GameConfig& c) { return c._reviceFree; },
         -7},
    };
    for (const auto& c : cases) {
        GameConfig config;
        c.store(config);
        // The getter has to run before the field is checked, since it is the call that writes the
        // repaired value back.
        EXPECT_DOUBLE_EQ(c.read(config), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(c.field(config), c.expected) << c.name << " (kept in the field)";
    }
}

TEST(GameConfig, RewardLevelSetterIgnoresValuesBelowOne) {
    GameConfig config;
    // A refused value raises no error: the getter still gives 10, and the valid 3 that follows is
    // taken as usual.
    config.rewardLevel(0);
    EXPECT_EQ(config.rewardLevel(), 10);
    config.rewardLevel(3);
    EXPECT_EQ(config.rewardLevel(), 3);
}

}  // namespace
}  // namespace wy
