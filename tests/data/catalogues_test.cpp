// The item catalogues: the current item, picks and lookups, save records and their restore, the
// stage navigation and restore rules, the vehicle catalogue's records, suggestions and authoring
// data.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/CatalogueJson.h"
#include "data/StageDatas.h"
#include "data/VehicleDatas.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

// The inputs the tests vary for one item, each with the value used when a test leaves it out.
// Designated initializers must follow the declaration order, so a reordered field would stop
// tables such as {.unlocked = true, .owner = true, .unlock = ...} from compiling.
struct Flags {
    bool unlocked = false, owner = false, selected = false;
    CurrencyType unlock = CurrencyType::Level;
    int count = -1;
    const char* name = "item";
};

// A catalogue of items named a, b, c, ... with the given flags.
std::shared_ptr<ItemDatas<ItemData>> Items(const std::vector<Flags>& flags) {
    auto c = std::make_shared<ItemDatas<ItemData>>();
    char id = 'a';
    for (const auto& f : flags) {
        auto item = std::make_shared<ItemData>();
        // The post-increment gives the ids in list order: list[0] is "a", list[2] is "c". The
        // tests rely on this to name an item by its position.
        item->id = std::string(1, id++);
        item->name = std::string(f.name);
        item->isUnlocked = f.unlocked;
        item->isOwner = f.owner;
        item->isSelected = f.selected;
        item->unlock = f.unlock;
        item->count = f.count;
        c->list.push_back(item);
    }
    return c;
}

// Turns a result into text that can be compared without a null check: "null" is a missing item,
// "?" an item that has no id.
std::string IdOf(const std::shared_ptr<ItemData>& item) {
    return item ? item->id.value_or("?") : "null";
}

TEST(ItemCatalogue, CurrentFallsBackFromSelectedOwnedToOwnedToFirst) {
    struct Case {
        const char* what;
        std::vector<Flags> items;
        const char* expected;
    };
    // The ids show which rule won. In the second case both a and b are owned, so b can only win by
    // its selection; in the third a is selected but not owned, and b wins by ownership alone.
    const Case cases[] = {
        {"all unowned: the first", {{}, {}, {}}, "a"},
        {"selected and owned wins over owned",
         {{.owner = true}, {.owner = true, .selected = true}, {}},
         "b"},
        {"selected alone is not enough", {{.selected = true}, {.owner = true}, {}}, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto catalogue = Items(c.items);
        auto current = catalogue->current();
        EXPECT_EQ(IdOf(current), c.expected);
        ASSERT_TRUE(current);
        // The getter also writes: in the first case "a" starts neither owned nor selected and must
        // be both once it has been returned as the current item.
        EXPECT_TRUE(current->isOwner);
        EXPECT_TRUE(current->isSelected);
    }
    // With no items there is nothing to fall back to, so this is the one case here where the
    // getter returns null.
    EXPECT_EQ(ItemDatas<ItemData>().current(), nullptr);

    // A nameless current item is resolved again.
    auto catalogue = Items({{.name = ""}, {.owner = true, .selected = true}});
    // Writes the cached pointer directly, past the setter, to leave an item with an empty name in
    // it. The getter must drop it and search again, which finds b, selected and owned.
    catalogue->_current = catalogue->list[0];
    EXPECT_EQ(IdOf(catalogue->current()), "b");
}

TEST(ItemCatalogue, SettingCurrentMovesTheSelectionAndRaisesTheChange) {
    LogCapture log;
    auto catalogue = Items({{}, {}});
    std::vector<std::string> changes;
    // The event is static and so belongs to the item type, not to this catalogue. The handler
    // holds a reference to the local vector, so it is disconnected as soon as the calls under test
    // are done.
    auto token = ItemDatas<ItemData>::OnChanged.Add(
        [&](std::shared_ptr<ItemData> i) { changes.push_back(IdOf(i)); });
    // Resolves a as the current item while the handler is already connected. The expected list
    // holds only "b", so this first resolution must not raise the event.
    auto first = catalogue->current();
    catalogue->current(catalogue->list[1]);
    catalogue->current(catalogue->list[1]);  // already current: silent
    token.Disconnect();
    EXPECT_FALSE(first->isSelected);
    EXPECT_TRUE(catalogue->list[1]->isSelected);
    EXPECT_EQ(changes, std::vector<std::string>{"b"});
    EXPECT_TRUE(log.Contains("ItemData Current OnChanged b"));
}

// Item b is the owned one and therefore current, while a is first in the list. A fallback to the
// current item thus gives "b" and can't be mistaken for a fallback to the first.
TEST(ItemCatalogue, LookupsFallBackToTheCurrentItem) {
    auto catalogue = Items({{.name = "Red"}, {.owner = true, .name = "Blue"}});
    EXPECT_EQ(IdOf(catalogue->GetById("a")), "a");
    EXPECT_EQ(IdOf(catalogue->GetById("zzz")), "b");  // the current one, never null
    EXPECT_EQ(IdOf(catalogue->GetByname("Red")), "a");
    EXPECT_EQ(IdOf(catalogue->GetByname("red")), "b");  // exact match only
    // The lookup to use when a miss has to be noticed: it returns null where GetById would give
    // the current item.
    EXPECT_EQ(catalogue->TryGetById("zzz"), nullptr);
}

TEST(ItemCatalogue, PicksByUnlockKind) {
    // a: Ad, locked; b: Hard, locked; c: Ad, unlocked and owned; d: Level, unlocked.
    auto catalogue = Items({{.unlock = CurrencyType::Ad},
                            {.unlock = CurrencyType::Hard},
                            {.unlocked = true, .owner = true, .unlock = CurrencyType::Ad},
                            {.unlocked = true, .unlock = CurrencyType::Level}});
    struct Case {
        const char* what;
        std::shared_ptr<ItemData> got;
        const char* expected;
    };
    // With false the pick is the first match in list order. Soft acts as a wildcard for the kind:
    // among the locked items it gives a, among the unlocked ones c, though both have the kind Ad.
    const Case cases[] = {
        {"not unlocked", catalogue->GetNotUnlocked(false), "a"},
        {"not unlocked, Soft ignores the kind",
         catalogue->GetNotUnlockedBy(CurrencyType::Soft, false), "a"},
        {"not unlocked, Hard", catalogue->GetNotUnlockedBy(CurrencyType::Hard, false), "b"},
        {"not unlocked, VIP: none", catalogue->GetNotUnlockedBy(CurrencyType::VIP, false), "null"},
        {"unlocked, Soft", catalogue->GetUnlockedBy(CurrencyType::Soft, false), "c"},
        {"unlocked, Level", catalogue->GetUnlockedBy(CurrencyType::Level, false), "d"},
        {"owned, Ad", catalogue->GetOwnerBy(CurrencyType::Ad, false), "c"},
        {"owned, Level: none", catalogue->GetOwnerBy(CurrencyType::Level, false), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(IdOf(c.got), c.expected) << c.what;

    // Random picks still only return matches, and reach every match.
    Random::Seed(7);
    // The set folds repeated ids, so after 50 draws it shows just which items can come up. Only a
    // and b are locked; c or d in it would mean the filter was skipped.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) seen.insert(IdOf(catalogue->GetNotUnlocked(true)));
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));
    seen.clear();
    for (int i = 0; i < 50; ++i)
        seen.insert(IdOf(catalogue->GetDiffirentBy(catalogue->list[0].get(), false)));
    EXPECT_EQ(seen, std::set<std::string>{"b"});
    // No candidate: the current item.
    EXPECT_EQ(IdOf(Items({{.unlocked = true, .owner = true}})->GetDiffirentBy(nullptr, false)),
              "a");
    // Unlike the single pick, this one ignores the flags: without c, the other three (a, b and d)
    // are all returned, locked or not.
    const auto others = catalogue->GetAllDiffirentBy(*catalogue->list[2]);
    EXPECT_EQ(others.size(), 3u);
    EXPECT_EQ(std::count(others.begin(), others.end(), catalogue->list[2]), 0);
}

// Items b and c tie at 7 and b is expected, so a later item has to beat the highest count so far,
// not just equal it. An empty catalogue gives null.
TEST(ItemCatalogue, FavoriteIsTheFirstOfTheHighestCount) {
    auto catalogue = Items({{.count = 3}, {.count = 7}, {.count = 7}});
    EXPECT_EQ(IdOf(catalogue->favorite()), "b");
    EXPECT_EQ(ItemDatas<ItemData>().favorite(), nullptr);
}

TEST(ItemCatalogue, UpdateIdByName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Red-Car X", "red_car_x"},
        {" Blue ", "_blue_"},  // blanks become underscores before the trim
        {"\tTab Car\n", "tab_car"},
        {"", ""},
    };
    // In the third case the tab and the newline are not turned into underscores, so the trim can
    // still remove them, and only the inner space becomes one. An empty name still sets the id, to
    // an empty string.
    for (const auto& [name, id] : cases) {
        ItemDatas<ItemData> catalogue;
        catalogue.list.push_back(std::make_shared<ItemData>());
        catalogue.list[0]->name = std::string(name);
        catalogue.UpdateIdByName();
        EXPECT_EQ(catalogue.list[0]->id, id) << '"' << name << '"';
    }
}

TEST(ItemCatalogue, SaveListAndRestore) {
    auto catalogue =
        Items({{.selected = true}, {.unlocked = true, .count = 4}, {.owner = true}, {}});
    // Item d is neither owned nor unlocked; a payment that has been started is reason enough to
    // save it.
    catalogue->list[3]->isOwnerPay = 2;
    catalogue->list[3]->isOwnerBy = CurrencyType::Ad;
    auto saved = catalogue->saveList();
    ASSERT_EQ(saved->size(), 3u);  // only selected: left out
    // Records are packed, so their positions differ from the catalogue's: a is left out and b, c
    // and d become records 0, 1 and 2.
    EXPECT_EQ((*saved)[0]->id, "b");
    EXPECT_EQ((*saved)[0]->count, 4);
    EXPECT_EQ((*saved)[2]->isOwnerPay, 2);
    EXPECT_EQ((*saved)[2]->isOwnerBy, CurrencyType::Ad);
    EXPECT_EQ((*saved)[0]->name, std::nullopt);  // short records carry no display data

    auto fresh = Items({{}, {}, {}, {}});
    auto stranger = std::make_shared<ItemData>();
    stranger->id = "gone";
    stranger->isOwner = true;
    // A record whose id no item carries, as when an item has since left the catalogue. The restore
    // has to pass over it and still apply the others.
    saved->Add(stranger);
    fresh->UpdateFromSaveData(saved.get());
    EXPECT_TRUE(fresh->list[1]->isUnlocked);
    EXPECT_EQ(fresh->list[1]->count, 4);
    EXPECT_TRUE(fresh->list[2]->isOwner);
    EXPECT_EQ(fresh->list[3]->isOwnerPay, 2);
    // Item a has no record, so the restore leaves it as it was.
    EXPECT_FALSE(fresh->list[0]->isOwner);
    // Null stands for having no save at all; the call must simply return.
    fresh->UpdateFromSaveData(nullptr);
}

// --- Stages ------------------------------------------------------------------------------

// Two stages of three levels, indices 0 to 5, ids l0..l5.
std::shared_ptr<StageDatas> TwoStages() {
    auto stages = std::make_shared<StageDatas>();
    for (int s = 0; s < 2; ++s) {
        auto stage = std::make_shared<Stage>();
        stage->id = fmt::format("s{}", s);
        stage->name = fmt::format("Stage {}", s);
        stage->index = s;
        for (int l = 0; l < 3; ++l) {
            auto level = std::make_shared<StageLevel>();
            // The index runs on across the stages: stage 1, level 1 gets 1 * 3 + 1 = 4, and so the
            // id "l4".
            level->index = s * 3 + l;
            level->id = fmt::format("l{}", level->index);
            level->name = fmt::format("Level {}", level->index);
            level->prefab = *level->name;
            // All six levels share one mode, so a query for Pvp or Time finds no match and
            // exercises the fallbacks.
            level->mode = GameMode::Destroy;
            stage->levels.push_back(level);
        }
        stages->list.push_back(stage);
    }
    return stages;
}

// Maps a running index back to its place: 4 gives stage 4 / 3 = 1, level 4 % 3 = 1. It holds only
// for indices 0 to 5 and the layout of TwoStages; a seventh level has to be reached through its
// stage.
std::shared_ptr<StageLevel> Level(StageDatas& stages, int index) {
    return stages.list[index / 3]->levels[index % 3];
}

std::string LevelId(const std::shared_ptr<StageLevel>& level) {
    return level ? level->id.value_or("?") : "null";
}

TEST(StageCatalogue, NavigationAtBothEnds) {
    LogCapture log;
    auto stages = TwoStages();
    EXPECT_EQ(stages->totalLevel(), 6);
    struct Case {
        const char* what;
        std::shared_ptr<StageLevel> got;
        const char* expected;
    };
    // The two directions are not symmetric. Next treats the catalogue as one ring, going from l2
    // to l3 and from l5 to l0, and falls back to the first level when the mode has no match. Prev
    // stays inside the stage and gives null at its start or for another mode.
    const Case cases[] = {
        {"next of the last wraps", stages->GetNextLevel(Level(*stages, 5), GameMode::All), "l0"},
        {"next crosses into stage 2", stages->GetNextLevel(Level(*stages, 2), GameMode::Destroy),
         "l3"},
        {"next of another mode: the first", stages->GetNextLevel(Level(*stages, 1), GameMode::Pvp),
         "l0"},
        {"prev at a stage's start", stages->GetPrevLevel(Level(*stages, 3), GameMode::All), "null"},
        {"prev within a stage", stages->GetPrevLevel(Level(*stages, 4), GameMode::Destroy), "l3"},
        {"prev of another mode", stages->GetPrevLevel(Level(*stages, 4), GameMode::Time), "null"},
        {"by id", stages->GetLevelById("l4", GameMode::All), "l4"},
        {"by unknown id: the first", stages->GetLevelById("nobody", GameMode::All), "l0"},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelId(c.got), c.expected) << c.what;
    EXPECT_TRUE(log.Contains("Get Next Level: l5 --> l0"));
    EXPECT_TRUE(log.Contains("Get Prev Level: l3 --> NULL"));
    EXPECT_TRUE(log.Contains("Get Level By Id: s0 --> l0"));
    // An empty catalogue has no first level to fall back to, so the result is null even for a null
    // starting level.
    EXPECT_EQ(LevelId(StageDatas().GetNextLevel(nullptr, GameMode::All)), "null");
}

TEST(StageCatalogue, CurrentLevelFollowsTheStageHoldingIt) {
    LogCapture log;
    auto stages = TwoStages();
    EXPECT_EQ(LevelId(stages->currentLevel()), "l0");
    auto target = Level(*stages, 4);
    // Only the level is passed in. The setter has to find the stage that holds it, here s1 for l4,
    // make that stage current, and mark the level owned and selected.
    stages->currentLevel(target);
    EXPECT_EQ(stages->current(), stages->list[1]);
    EXPECT_TRUE(stages->list[1]->isOwner);
    EXPECT_TRUE(target->isOwner);
    EXPECT_TRUE(target->isSelected);
    EXPECT_EQ(LevelId(stages->currentLevel()), "l4");
    EXPECT_TRUE(log.Contains("StageLevelData Changed: s1 - l4"));
    // The last selected level when the first selected one has no id.
    Stage stage;
    for (const char* id : {"", "x", "y"}) {
        stage.levels.push_back(std::make_shared<StageLevel>());
        stage.levels.back()->id = std::string(id);
        // Selects the first and the last level and leaves x unselected between them. Taking the
        // first level with an id would give "x", so "y" can only come from the search for the last
        // selected one.
        stage.levels.back()->isSelected = std::string(id) != "x";
    }
    EXPECT_EQ(LevelId(stage.currentLevel()), "y");
}

TEST(StageCatalogue, RestoreUnlocksByProgressAndRoundTrips) {
    LogCapture log;
    auto stages = TwoStages();
    Level(*stages, 0)->currentRank(2);
    Level(*stages, 0)->bestRecord = 12.5f;
    Level(*stages, 0)->totalPlay = 3;
    Level(*stages, 1)->isUnlocked = true;  // played, rank 0
    Level(*stages, 2)->isUnlocked = true;  // the record says unlocked, but level 1 has rank 0
    Level(*stages, 4)->isUnlocked = true;  // its previous level (3) has rank 0
    Level(*stages, 1)->timeTrial(5);
    stages->list[1]->isOwnerPay = 9;
    auto saved = stages->saveDataList();
    ASSERT_EQ(saved->size(), 2u);
    ASSERT_EQ((*saved)[0]->saveLevels->size(), 3u);  // every stage and level, locked or not

    // A new catalogue with the same ids, so whatever the checks find in it must have come through
    // the records.
    auto restored = TwoStages();
    restored->UpdateFromSaveData(saved.get());
    // Progress decides, not the saved flag. Levels 0 and 3 open as the first of their stages, and
    // 1 opens because level 0 has rank 2. Levels 2 and 4 were saved as unlocked but close again,
    // since the level before each has rank 0.
    const bool unlocked[] = {true, true, false, true, false, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Level(*restored, i)->isUnlocked, unlocked[i]) << i;
    EXPECT_EQ(Level(*restored, 0)->currentRank(), 2);
    EXPECT_FLOAT_EQ(Level(*restored, 0)->bestRecord, 12.5f);
    EXPECT_EQ(Level(*restored, 0)->totalPlay, 3);
    EXPECT_EQ(Level(*restored, 1)->timeTrial(), 5);
    EXPECT_EQ(restored->list[1]->isOwnerPay, 9);
}

TEST(StageCatalogue, AuthoringNamesAndReset) {
    LogCapture log;
    auto stages = TwoStages();
    stages->list[1]->levels.push_back(std::make_shared<StageLevel>());
    // A reference into the stage's vector: adding another level to this stage could move the
    // elements and leave it dangling.
    auto& seventh = stages->list[1]->levels.back();
    seventh->prefab = "Monster Truck-2";
    seventh->mode = GameMode::Time;
    stages->UpdateIndex();
    EXPECT_EQ(seventh->index, 6);
    // Stages are named by position counted from 1, so "Stage 1" becomes "STAGE 2". A level takes
    // its id from the prefab, and its description from the mode and its place in the stage: the
    // fourth level gives "TIME 004".
    stages->UpdateIdByName();
    EXPECT_EQ(stages->list[1]->name, "STAGE 2");
    EXPECT_EQ(stages->list[1]->id, "stage_2");
    EXPECT_EQ(seventh->id, "monster_truck_2");
    EXPECT_EQ(seventh->description, "TIME 004");
    // Overwrites the id made from the prefab with one made from the position: stage 2, level 4
    // gives "TRACK 2-4" and then "track_2_4". Whichever of the two naming calls runs last decides
    // the id.
    stages->UpdateNameByIndex();
    EXPECT_EQ(seventh->name, "TRACK 2-4");
    EXPECT_EQ(seventh->id, "track_2_4");

    stages->UnlockAll();
    EXPECT_TRUE(Level(*stages, 5)->isUnlocked);
    EXPECT_EQ(Level(*stages, 5)->currentRank(), 3);
    // An empty prefab makes the reset log the level by name, so the message expected below depends
    // on the name set by UpdateNameByIndex.
    seventh->prefab.clear();
    stages->ResetData();
    EXPECT_FALSE(Level(*stages, 5)->isUnlocked);
    // The first stage loses its ownership too, whereas the vehicle catalogue's reset leaves its
    // first entries owned.
    EXPECT_FALSE(stages->list[0]->isOwner);
    EXPECT_TRUE(log.Contains("TRACK 2-4 NULL!"));
}

TEST(StageCatalogue, MissionsAndRewards) {
    StageLevel level;
    for (int target : {1, 3, 10}) {
        level.missions.push_back(std::make_shared<Mission>());
        level.missions.back()->target = target;
    }
    EXPECT_FLOAT_EQ(level.GetRewardValue(CurrencyType::Soft), 0);  // no mission picked yet
    // Targets 1 and 3 fall short of 5, so the mission with target 10 is returned. The call also
    // remembers its pick, which is why the reward is 0 before it and 1000 Soft or 100 Level
    // afterwards.
    EXPECT_EQ(level.GetMission(5)->target, 10);
    EXPECT_EQ(level.GetMission(50)->target, 1);  // none reaches: the first
    EXPECT_FLOAT_EQ(level.GetRewardValue(CurrencyType::Soft), 1000);
    EXPECT_FLOAT_EQ(level.GetRewardValue(CurrencyType::Level), 100);
    EXPECT_FLOAT_EQ(level.GetRewardValue(CurrencyType::Hard), 0);

    AchievementData achievement;
    int changes = 0;
    auto token = AchievementData::OnAchievementChanged.Add([&](AchievementData*) { ++changes; });
    achievement.process(1500);
    // The claim uses up 1000 of the 1500, leaving 500, and raises the level to 2. The two changes
    // counted below come from setting the progress and from this claim.
    auto reward = achievement.Claim();
    token.Disconnect();
    ASSERT_TRUE(reward);
    EXPECT_FLOAT_EQ(reward->value, 2000);
    EXPECT_FLOAT_EQ(achievement.process(), 500);
    EXPECT_EQ(achievement._level, 2);
    EXPECT_EQ(changes, 2);
    // The remaining 500 doesn't reach the next target, so there is nothing to claim and the result
    // is null.
    EXPECT_EQ(achievement.Claim(), nullptr);
}

// --- Vehicles, wheels and paints -----------------------------------------------------------

std::shared_ptr<UpgradeItem> Stat(const char* id, int level, int max) {
    auto s = std::make_shared<UpgradeItem>();
    s->id = std::string(id);
    s->currentLevel(level);
    s->maxLevel = max;
    return s;
}

std::shared_ptr<VehicleDatas> Vehicles(int n) {
    auto c = std::make_shared<VehicleDatas>();
    for (int i = 0; i < n; ++i) {
        auto v = std::make_shared<VehicleBase>();
        v->id = fmt::format("v{}", i);
        v->name = fmt::format("Vehicle {}", i);
        v->index = i;
        // These ids are the keys by which topSpeed(), acceleration() and the other accessors find
        // their stat in the list; a changed spelling would make them return null.
        for (const char* id : {"top_speed", "acceleration", "handling", "nitro"})
            v->upgrade().Add(Stat(id, 0, 10));
        c->list.push_back(v);
    }
    return c;
}

TEST(VehicleCatalogue, StatsAndTotals) {
    LogCapture log;
    VehicleBase full;
    full.upgrade().Add(Stat("top_speed", 3, 3));
    full.upgrade().Add(Stat("nitro", 2, 2));
    EXPECT_EQ(full.totalUpgradeLevel(), 5);
    EXPECT_TRUE(full.isUpgradeMax());
    EXPECT_EQ(full.topSpeed()->currentLevel(), 3);
    // Only two stats were added, so this lookup misses: it returns null and logs it. Callers must
    // check before they use the result.
    EXPECT_EQ(full.handling(), nullptr);
    EXPECT_TRUE(log.Contains("handling NULL or EMPTY"));
    VehicleBase bare;
    // Without stats both totals are 1, not 0, and the vehicle counts as fully upgraded.
    EXPECT_EQ(bare.totalUpgradeLevel(), 1);
    EXPECT_EQ(bare.totalMaxUpgradeLevel(), 1);
    EXPECT_TRUE(bare.isUpgradeMax());
}

TEST(VehicleCatalogue, RestoreNeverLocksAndTakesTheSavedStats) {
    auto template_ = Vehicles(3);
    template_->list[0]->isUnlocked = template_->list[0]->isOwner = true;
    template_->list[1]->isOwnerPay = 2;
    template_->list[0]->topSpeed()->currentLevel(4);
    auto saved = template_->saveDataList();
    ASSERT_EQ(saved->size(), 2u);  // v2 neither owned, unlocked nor paid
    // Because the list is shared and not copied, an upgrade made on the vehicle after this point
    // would show up in the record as well.
    EXPECT_EQ((*saved)[0]->_upgradeList, template_->list[0]->_upgradeList);  // the same list

    auto copy = Vehicles(3);
    copy->list[1]->isUnlocked = true;  // authored unlocked; the record says false
    // Reads the stat before the restore so that the vehicle has already looked it up once. The
    // checks below then fail if the accessor goes on returning the old object after the list was
    // replaced.
    auto cached = copy->list[0]->topSpeed();
    copy->UpdateFromSaveData(saved.get());
    EXPECT_TRUE(copy->list[0]->isOwner);
    // The stage restore can lock a level again; here a false in the record leaves the authored
    // unlock in place.
    EXPECT_TRUE(copy->list[1]->isUnlocked);
    EXPECT_EQ(copy->list[1]->isOwnerPay, 2);
    EXPECT_EQ(copy->list[0]->topSpeed()->currentLevel(), 4);  // not the stale cached stat
    EXPECT_NE(copy->list[0]->topSpeed(), cached);

    // A record without lists keeps the authored stats.
    auto bare = std::make_shared<VehicleData>();
    bare->id = "v2";
    RecordList<VehicleData> records;
    records.Add(bare);
    copy->UpdateFromSaveData(&records);
    EXPECT_EQ(copy->list[2]->upgrade().size(), 4u);
}

TEST(VehicleCatalogue, CloneIsDeep) {
    auto template_ = Vehicles(2);
    auto copy = template_->Clone();
    // The changes reach down to a stat inside a list inside a vehicle, so a clone that copied only
    // the outer pointers would alter the template too.
    copy->list[0]->topSpeed()->currentLevel(7);
    copy->list[0]->isOwner = true;
    copy->list[1]->specialList().Add(std::make_shared<SpecialItem>());
    EXPECT_EQ(template_->list[0]->topSpeed()->currentLevel(), 0);
    EXPECT_FALSE(template_->list[0]->isOwner);
    EXPECT_TRUE(template_->list[1]->specialList().empty());

    auto stages = TwoStages();
    auto stageCopy = stages->Clone();
    stageCopy->list[0]->levels[0]->currentRank(3);
    // Shortens the clone's own list of levels; the original must keep its three.
    stageCopy->list[0]->levels.pop_back();
    EXPECT_EQ(stages->list[0]->levels[0]->currentRank(), 0);
    EXPECT_EQ(stages->list[0]->levels.size(), 3u);
}

TEST(VehicleCatalogue, ForceDataPricesGradesAndRanges) {
    LogCapture log;
    // Sixteen vehicles, because the table goes up to position 15, the only row with five stars.
    auto vehicles = Vehicles(16);
    vehicles->ForceData(1);
    struct Case {
        int i, star, price;
        CurrencyType currency;
    };
    // With c = position + 1, the rows not priced in ads fit 1000 * (c + star - 1): position 5
    // gives 6 + 3 - 1 = 8, so 8000, and position 15 gives 16 + 5 - 1 = 20, so 20000. The ad rows
    // fit star - 1: 1 at two stars, 2 at three.
    const Case cases[] = {
        {0, 2, 2000, CurrencyType::Level},  {1, 2, 3000, CurrencyType::Level},
        {2, 2, 4000, CurrencyType::Soft},   {3, 2, 1, CurrencyType::Ad},
        {5, 3, 8000, CurrencyType::Level},  {6, 3, 2, CurrencyType::Ad},
        {14, 4, 18000, CurrencyType::Soft}, {15, 5, 20000, CurrencyType::Level},
    };
    for (const auto& c : cases) {
        const auto& v = *vehicles->list[c.i];
        EXPECT_EQ(v.star, c.star) << c.i;
        EXPECT_EQ(v.price, c.price) << c.i;
        EXPECT_EQ(v.currencyType, c.currency) << c.i;
    }
    // Position 5 (c = 6, star 3): base 190 + 190 * 6 * 0.1 = 304; max 210 + 126 + 6.3 -> 342.
    auto speed = vehicles->list[5]->topSpeed();
    EXPECT_FLOAT_EQ(speed->valueBase, 304);
    EXPECT_FLOAT_EQ(speed->valueMax, 342);
    // Replaces the maximum of 10 that Vehicles() gave each stat.
    EXPECT_EQ(speed->maxLevel, 3);
    EXPECT_EQ(speed->priceBase, 200);
    EXPECT_EQ(speed->priceStep, 200);
    // The first three spread around the base: position 1 (s = +1, c = 2) top speed up,
    // acceleration down.
    EXPECT_FLOAT_EQ(vehicles->list[1]->topSpeed()->valueBase, 190 + 190 * 2 * 0.02f);
    // In numbers, top speed is 190 + 7.6 = 197.6 and acceleration 30 - 1.2 = 28.8.
    EXPECT_FLOAT_EQ(vehicles->list[1]->acceleration()->valueBase, 30 - 30 * 2 * 0.02f);
    EXPECT_EQ(vehicles->list[1]->handling()->priceStep, 5);
    EXPECT_TRUE(log.Contains("Vehicle 3 Price: 1 - Ad --- Star: 2 Price Upgrade: 100"));

    WheelDatas wheels;
    // The wheels have neither id nor name, so prices and currencies have to follow from the
    // position: 250 plus 500 per step for the first three, then a price of 1 in ads for the
    // fourth.
    for (int i = 0; i < 4; ++i) wheels.list.push_back(std::make_shared<WheelBase>());
    wheels.ForceData(1);
    const std::pair<int, CurrencyType> prices[] = {{250, CurrencyType::Level},
                                                   {750, CurrencyType::Level},
                                                   {1250, CurrencyType::Soft},
                                                   {1, CurrencyType::Ad}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wheels.list[i]->price, prices[i].first) << i;
        EXPECT_EQ(wheels.list[i]->currencyType, prices[i].second) << i;
    }
}

TEST(VehicleCatalogue, ResetOwnsTheFirstOnes) {
    auto vehicles = Vehicles(4);
    vehicles->totalUnlock = 2;
    // Sets all the flags on every vehicle first, so that each false found afterwards is the work
    // of the reset.
    for (auto& v : vehicles->list) v->isSelected = v->isOwner = v->isUnlocked = true;
    vehicles->list[3]->count = 5;
    vehicles->ResetData();
    const bool owned[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vehicles->list[i]->isOwner, owned[i]);
        EXPECT_EQ(vehicles->list[i]->isUnlocked, owned[i]);
        EXPECT_FALSE(vehicles->list[i]->isSelected);
        // The reset puts the count at 0, for the vehicles that stay owned as well.
        EXPECT_EQ(vehicles->list[i]->count, 0);
    }
}

// Suggestions are kept in PlayerPrefs, which outlives a single catalogue, so the stored keys are
// wiped on both sides of each test. The wipe runs while the harness is up: after its SetUp and
// before its TearDown.
class SuggestionTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        PlayerPrefs::DeleteAll();
        Harness::TearDown();
    }
};

TEST_F(SuggestionTest, TheNextNotOwnedAndABetterOne) {
    auto vehicles = Vehicles(5);
    // The current vehicle, v1, has one star. Both v3 and v4 have more, with 3 and 2, so the second
    // suggestion shows that list order decides among the better ones.
    const int stars[] = {1, 1, 1, 3, 2};
    for (int i = 0; i < 5; ++i) vehicles->list[i]->star = stars[i];
    vehicles->list[1]->isOwner = true;
    // Has to come before SetSuggestionUnlock, since both suggestions are measured from the current
    // vehicle: one by position, the other by stars.
    vehicles->current(vehicles->list[1]);
    vehicles->SetSuggestionUnlock();
    // First: v2 (after the current one); second: v3 (the first with more stars).
    EXPECT_EQ(PlayerPrefs::GetString(VehicleDatas::kSuggestionKey00, ""), "v2");
    EXPECT_EQ(PlayerPrefs::GetString(VehicleDatas::kSuggestionKey01, ""), "v3");
    // Only the id is stored; the accessor looks it up and returns the catalogue's own object.
    EXPECT_EQ(vehicles->newVehicleUnlocked_01(), vehicles->list[3]);
    EXPECT_TRUE(vehicles->IsShowSuggestion());

    for (auto& v : vehicles->list) v->isOwner = true;
    vehicles->SetSuggestionUnlock();  // nothing left to suggest: the keys stay
    EXPECT_EQ(PlayerPrefs::GetString(VehicleDatas::kSuggestionKey00, ""), "v2");
    vehicles->ResetSuggestionUnlock();
    // With the key cleared the result is null, not the current vehicle as with GetById.
    EXPECT_EQ(vehicles->newVehicleUnlocked_00(), nullptr);
    EXPECT_FALSE(vehicles->IsShowSuggestion());
}

TEST(CatalogueTemplates, RefuseWhatTheyDoNotKnow) {
    // Each message gives the path to the fault: the list, the index counted from 0, the type and
    // the key. In the second text the empty first entry is accepted, since keys may be left out,
    // so the error names list[1].
    const std::pair<const char*, const char*> bad[] = {
        {R"({"list": [{"name": "A", "colour": [1, 0, 0]}]})",
         "PaintDatas.list[0]: PaintBase has no key \"colour\""},
        {R"({"list": [{}, {"color": [1, 0]}]})",
         "PaintDatas.list[1]: PaintBase.color: must be [r, g, b(, a)]"},
        {R"({"list": [{"unlock": "Gems"}]})",
         "PaintDatas.list[0]: PaintBase.unlock: no currency \"Gems\""},
        {R"({"list": [{"price": 2.5}]})",
         "PaintDatas.list[0]: PaintBase.price: must be a whole number"},
        {R"({"list": {}})", "PaintDatas.list: must be a list"},
    };
    for (const auto& [text, message] : bad) {
        try {
            (void)nlohmann::json::parse(text).get<PaintDatas>();
            // Reached only if the parse didn't throw. It records a failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    auto paints = nlohmann::json::parse(
                      R"({"priceBase": 7, "list": [{"name": "Red", "color": [1, 0, 0],
                          "unlock": "Ad", "description": null}]})")
                      .get<PaintDatas>();
    EXPECT_EQ(paints.priceBase, 7);
    // Three numbers are enough for a color; the alpha left out becomes 1. The null description in
    // the same entry is accepted too.
    EXPECT_EQ(paints.list[0]->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(paints.list[0]->unlock, CurrencyType::Ad);
    EXPECT_EQ(paints.list[0]->count, -1);  // left out: the default
}

}  // namespace
}  // namespace wy
