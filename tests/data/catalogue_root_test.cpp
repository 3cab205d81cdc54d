// The data root's catalogues: the shipped templates, working copies restored from the save file
// and written back at every save, missing and malformed templates, the stage variant, reset and
// unlock-all, and the listeners that show the current vehicle.

#include <gtest/gtest.h>

#include <fstream>

#include "analytics/AnalyticsHarness.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "data/CatalogueListeners.h"
#include "data/DataManager.h"
#include "data/SaveGraph.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/physics/VehicleTemplate.h"
#include "test_files.h"

namespace wy {
namespace {

// Follows the player's catalogues from the shipped templates into live working copies, out to the
// save file and back. The fixture sets the package id and the save directory first, because
// DataManager loads on the first frame after Root creates it. Tests change the working copies
// through the static accessors, call Save, and then read the file with SavedGraph or go through
// Restart and Root to load it again. Other tests cover refused templates, stage variants, reset,
// and the listeners that mount the current vehicle, its wheels and its paint. The last test
// compares the shipped data files with each other.
class CatalogueRoot : public test::AnalyticsHarness {
  protected:
    void SetUp() override {
        AnalyticsHarness::SetUp();
        StartServices();
        Settings::Clear();
        // The save file takes its name from this id, as SavePath expects.
        Settings::Set("app.package_id", "com.test.game");
        FileData::persistentDataPath = dataDir.path();
        // State changes throw when no manager exists, and some tests call Ready and Play.
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    }
    void TearDown() override {
        // The harness goes down while the asset root, save directory and settings are still in
        // force. Those three are shared by the whole process and would leak into the next test if
        // they were not reset afterwards.
        AnalyticsHarness::TearDown();
        Resources::ResetRoot();
        FileData::persistentDataPath.clear();
        Settings::Clear();
    }

    DataManager* Root() {
        auto* root = GameObject::Create("DataManager")->AddComponent<DataManager>();
        // Loading happens in this frame. A test that has to change a field before loading creates
        // the component itself instead of calling Root.
        RunFrames(1);
        return root;
    }
    void Restart() {
        Engine::Shutdown();
        // The static accessors would otherwise go on returning the previous run's working copies.
        // The data directory stays, and no DataManager is created here: callers follow with Root.
        DataManager::classState.Reset();
        Engine::Init(std::make_unique<SimulatedClock>());
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    }
    std::filesystem::path SavePath() const { return dataDir.path() / "com.test.game.gd"; }
    std::shared_ptr<GameData> SavedGraph() const {
        // Parses the bytes on disk, so a test sees what the next run would load and not what is in
        // memory.
        return SaveGraph::Read(test::ReadBytes(SavePath()));
    }
    // A copy of the shipped data assets where `file` holds `content`.
    std::filesystem::path AssetsWith(const std::string& file, const std::string& content) {
        auto root = dataDir.path() / "assets";
        std::filesystem::create_directories(root);
        // Only the Data folder is copied, so other assets cannot be found while the root points
        // here. The caller still has to pass the returned path to SetRoot.
        std::filesystem::copy(test::AssetsDir() / "Data", root / "Data");
        std::ofstream(root / file, std::ios::trunc) << content;
        return root;
    }
};

TEST_F(CatalogueRoot, EveryCatalogueRoundTripsThroughTheSaveFile) {
    Root();
    ASSERT_TRUE(DataManager::IsLoaded());
    auto stages = DataManager::StageDatas();
    auto vehicles = DataManager::VehicleDatas();
    ASSERT_TRUE(stages && vehicles && DataManager::WheelDatas() && DataManager::PaintDatas());
    auto level = stages->GetLevelById("level_1", GameMode::All);
    level->currentRank(2);
    level->bestRecord = 31.5f;
    level->totalPlay = 4;
    auto bolt = vehicles->TryGetById("street_bolt");
    ASSERT_TRUE(bolt);
    // The reloaded game is also expected to have this vehicle as the current one.
    vehicles->SetOwner(bolt);  // also owns its wheel and paint
    bolt->topSpeed()->currentLevel(2);
    // Partly paid but not owned: this alone must be enough to earn the wheel a record in the file.
    DataManager::WheelDatas()->TryGetById("monster")->isOwnerPay = 1;
    DataManager::Save();

    auto saved = SavedGraph();
    // Stages are saved in full, whereas vehicles, wheels and paints get a record only when the
    // player has something in them.
    EXPECT_EQ(saved->stageDatas->size(), stages->list.size());
    EXPECT_EQ(saved->vehicleDatas->size(), 2u);  // the first vehicle and the one bought
    EXPECT_EQ(saved->wheelDatas->size(), 3u);    // street, sport, and monster (partly paid)
    // The first paint and racing_red, which came with street_bolt.
    EXPECT_EQ(saved->paintDatas->size(), 2u);

    Restart();
    Root();
    // Fetched again because the old pointers still hold the copies from before the restart, on
    // which the checks below would pass without any loading.
    stages = DataManager::StageDatas();
    vehicles = DataManager::VehicleDatas();
    level = stages->GetLevelById("level_1", GameMode::All);
    EXPECT_EQ(level->currentRank(), 2);
    EXPECT_FLOAT_EQ(level->bestRecord, 31.5f);
    EXPECT_EQ(level->totalPlay, 4);
    EXPECT_TRUE(stages->GetLevelById("level_2", GameMode::All)->isUnlocked);  // follows a rank
    // Unlocking moves one step at a time: the rank on level_1 opens level_2, but level_2 has no
    // rank yet and so level_3 stays shut.
    EXPECT_FALSE(stages->GetLevelById("level_3", GameMode::All)->isUnlocked);
    bolt = vehicles->TryGetById("street_bolt");
    EXPECT_TRUE(bolt->isOwner);
    EXPECT_EQ(vehicles->current(), bolt);
    EXPECT_EQ(bolt->topSpeed()->currentLevel(), 2);
    EXPECT_TRUE(DataManager::WheelDatas()->TryGetById("sport")->isOwner);
    EXPECT_EQ(DataManager::WheelDatas()->TryGetById("monster")->isOwnerPay, 1);
    EXPECT_TRUE(DataManager::PaintDatas()->TryGetById("racing_red")->isOwner);
}

// The root's own fields are the templates and the static accessors return the working copies. The
// edits touch a list item, a level nested inside a stage and a colour, so a copy that shared any
// of these objects would show the change in the template.
TEST_F(CatalogueRoot, WorkingCopiesNeverReachTheTemplates) {
    auto* root = Root();
    DataManager::VehicleDatas()->list[1]->isOwner = true;
    DataManager::StageDatas()->list[0]->levels[0]->currentRank(3);
    DataManager::PaintDatas()->list[0]->color = Color::black();
    EXPECT_FALSE(root->vehicleDatas->list[1]->isOwner);
    EXPECT_EQ(root->stageDatas->list[0]->levels[0]->currentRank(), 0);
    EXPECT_NE(root->painDatas->list[0]->color, Color::black());
}

TEST_F(CatalogueRoot, AnOlderFileLoadsAndKeepsEveryRecord) {
    // The shared vector's catalogue lists: a level record of a stage this game has, and records
    // of items it does not have.
    std::filesystem::copy_file(test::VectorDir() / "catalogues.gd", SavePath());
    // Read before the game starts, because Save writes to this same path.
    const auto before = SaveGraph::Read(test::ReadBytes(SavePath()));
    Root();
    ASSERT_TRUE(DataManager::IsLoaded());
    EXPECT_FLOAT_EQ(DataManager::StageDatas()->GetLevelById("level_1", GameMode::All)->bestRecord,
                    12.75f);
    DataManager::Save();
    const auto after = SavedGraph();
    // Null records are skipped and a record without an id counts as an empty string.
    auto ids = [](const auto& list) {
        std::set<std::string> out;
        for (const auto& r : *list)
            if (r) out.insert(r->id.value_or(""));
        return out;
    };
    // The result may hold more records than before but must not lose one, including those for
    // items this game does not know.
    for (const auto& id : ids(before->vehicleDatas))
        EXPECT_TRUE(ids(after->vehicleDatas).contains(id)) << id;
    for (const auto& id : ids(before->wheelDatas))
        EXPECT_TRUE(ids(after->wheelDatas).contains(id)) << id;
    for (const auto& id : ids(before->paintDatas))
        EXPECT_TRUE(ids(after->paintDatas).contains(id)) << id;
    for (const auto& stage : *before->stageDatas) {
        if (!stage) continue;
        auto same = std::find_if(after->stageDatas->begin(), after->stageDatas->end(),
                                 [&](const auto& s) { return s && s->id == stage->id; });
        // An ASSERT, since the iterator is dereferenced in the lines that follow.
        ASSERT_NE(same, after->stageDatas->end()) << stage->id.value_or("");
        EXPECT_TRUE(ids((*same)->saveLevels).size() >= ids(stage->saveLevels).size());
        for (const auto& id : ids(stage->saveLevels))
            EXPECT_TRUE(ids((*same)->saveLevels).contains(id)) << id;
    }
}

TEST_F(CatalogueRoot, WithoutATemplateLoadingNeverFinishes) {
    auto* root = GameObject::Create("DataManager")->AddComponent<DataManager>();
    // Cleared between creation and the first frame, when loading begins. One missing template
    // blocks the whole load: the vehicles stay null although their template is there.
    root->wheelDatas = nullptr;
    RunFrames(1);
    EXPECT_FALSE(DataManager::IsLoaded());
    EXPECT_EQ(DataManager::VehicleDatas(), nullptr);
    EXPECT_TRUE(log.Contains(
        "[LoadData] No catalogue template Data/WheelDatas: the player data cannot load"));
    GameStateManager::Ready({});
    GameStateManager::Play({});
    EXPECT_EQ(DataManager::UserData()->totalPlay(), 0);  // not counted
    // Saving must do nothing while the catalogues are not loaded, since a file written now would
    // carry none of the player's items.
    DataManager::Save();
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    // A second attempt fails in the same way but does not repeat the message.
    root->Load();
    EXPECT_EQ(
        log.Count("[LoadData] No catalogue template Data/WheelDatas: the player data cannot load"),
        1u);  // said once
}

TEST_F(CatalogueRoot, AMalformedTemplateIsNamedAndRefused) {
    // The key is spelled "colour" where the record has "color". One unknown key refuses the whole
    // file, and the message names the path down to the list entry. The root is switched before the
    // component is created, so that the templates come from the copy.
    Resources::SetRoot(AssetsWith("Data/PaintDatas.json", R"({"list": [{"colour": [1, 0, 0]}]})"));
    auto* root = Root();
    EXPECT_FALSE(root->HasCatalogueTemplates());
    EXPECT_FALSE(DataManager::IsLoaded());
    EXPECT_TRUE(
        log.Contains("[Resources] Data/PaintDatas.json does not fit its record: "
                     "PaintDatas.list[0]: PaintBase has no key \"colour\""));
    EXPECT_TRUE(log.Contains(
        "[LoadData] No catalogue template Data/PaintDatas: the player data cannot load"));
}

TEST_F(CatalogueRoot, StageVariantFallsBackToTheDefaultStages) {
    auto* root = Root();
    DataManager::StageDatas()->list[0]->levels[0]->totalPlay = 2;
    DataManager::Save();
    // Neither variant has stages of its own yet, so both names lead back to the default template.
    // Each switch makes a fresh copy and applies the saved records: the 2 on the first level
    // returns, while the unsaved 5 on the second falls back to 0.
    for (const char* varial : {"B", "A"}) {
        auto before = DataManager::StageDatas();
        before->list[0]->levels[1]->totalPlay = 5;  // live only, not saved
        DataManager::ForceLevelVarial(varial);
        auto after = DataManager::StageDatas();
        // `before` keeps the old catalogue alive, so a new one cannot reuse its address and the
        // pointers can be compared.
        EXPECT_NE(after, before) << varial;
        EXPECT_EQ(after->list.size(), root->stageDatas->list.size());
        EXPECT_EQ(after->list[0]->levels[0]->totalPlay, 2) << varial;  // the saved records
        EXPECT_EQ(after->list[0]->levels[1]->totalPlay, 0) << varial;  // a fresh copy
    }
    // Dropping one stage from a clone makes the variant recognisable by its size and leaves the
    // default template as it was.
    auto variant = root->stageDatas->Clone();
    variant->list.pop_back();
    root->stageDatas_A = variant;
    DataManager::ForceLevelVarial("A");
    EXPECT_EQ(DataManager::StageDatas()->list.size(), variant->list.size());
}

TEST_F(CatalogueRoot, UnlockAllAndResetOfTheTemplates) {
    LogCapture capture;
    auto* root = Root();
    // Acts on the working copies: each vehicle becomes owned and unlocked, and each level gets
    // rank 3.
    root->UnlockAll();
    for (const auto& v : DataManager::VehicleDatas()->list)
        EXPECT_TRUE(v->isOwner && v->isUnlocked);
    for (const auto& s : DataManager::StageDatas()->list)
        for (const auto& l : s->levels) EXPECT_EQ(l->currentRank(), 3);

    // Dirties a template so that the reset has something to undo: afterwards the first vehicle is
    // owned and this one is not.
    root->vehicleDatas->list[2]->isOwner = true;
    root->ResetData();
    EXPECT_TRUE(root->vehicleDatas->list[0]->isOwner);
    EXPECT_FALSE(root->vehicleDatas->list[2]->isOwner);
    EXPECT_EQ(root->vehicleDatas->list[0]->price, 2000);  // prices regenerated
    EXPECT_EQ(root->wheelDatas->list[3]->currencyType, CurrencyType::Ad);
    EXPECT_FALSE(root->stageDatas->list[0]->isOwner);
    // The working copies stay as they were until the next start.
    EXPECT_TRUE(DataManager::VehicleDatas()->list[2]->isOwner);
    EXPECT_TRUE(capture.Contains("ResetData DONE!"));
}

TEST_F(CatalogueRoot, UpgradesRefreshTheDebugSummary) {
    auto* text = GameObject::Create("Info")->AddComponent<Text>();
    auto* root = GameObject::Create("DataManager")->AddComponent<DataManager>();
    // Assigned before the first frame, in which the data loads.
    root->playerInfo = Ref<Text>(text);
    RunFrames(1);
    // Emptied after loading, so text found below was written by the upgrade and not at start-up.
    text->text.clear();
    auto v = DataManager::VehicleDatas()->current();
    v->SetUpgradeChanged(v->topSpeed());
    // Only the closing line is compared, which leaves the player details before it free to change.
    EXPECT_TRUE(text->text.ends_with("\nStage - Level: STAGE 1 - Level 1")) << text->text;
}

TEST_F(CatalogueRoot, TheVehicleListenerShowsTheCurrentVehicleWithItsWheels) {
    Root();
    auto* listener = GameObject::Create("Showroom")->AddComponent<VehicleDatasListener>();
    RunFrames(1);
    ASSERT_TRUE(listener->currentGO);
    EXPECT_EQ(listener->currentGO->name, "Rustbucket");
    EXPECT_EQ(listener->currentGO->transform().parent(), &listener->transform());
    auto* wheels = listener->currentGO->GetComponent<WheelDatasListener>();
    ASSERT_TRUE(wheels);
    EXPECT_TRUE(wheels->isListener());  // the vehicle is owned
    ASSERT_EQ(wheels->objectList.size(), 4u);
    EXPECT_EQ(wheels->objectList[0]->name, "Wheel Street");
    EXPECT_TRUE(log.Contains("Wheel OnDataChanged: Street"));

    // Another wheel becomes current: the mounted ones are replaced.
    DataManager::WheelDatas()->current(DataManager::WheelDatas()->TryGetById("sport"));
    // The old wheels have to be gone after this frame: the list must hold four again and not
    // eight.
    RunFrames(1);
    ASSERT_EQ(wheels->objectList.size(), 4u);
    EXPECT_EQ(wheels->objectList[0]->name, "Wheel Sport");

    // The body takes the vehicle's paint, follows the paint catalogue and flashes on upgrades.
    auto* paint = listener->currentGO->GetComponent<PaintDatasListener>();
    ASSERT_TRUE(paint);
    ASSERT_FALSE(paint->materials.empty());
    auto rust = DataManager::PaintDatas()->TryGetById("rust_orange");
    EXPECT_EQ(paint->materials[0]->material.color, rust->color);
    EXPECT_TRUE(log.Contains("Paint OnDataChanged: Rust Orange"));
    auto red = DataManager::PaintDatas()->TryGetById("racing_red");
    DataManager::PaintDatas()->current(red);
    // No frame has run since the paint changed, so the materials follow the catalogue at once.
    for (auto& r : paint->materials) EXPECT_EQ(r->material.color, red->color);
    auto vehicle = DataManager::VehicleDatas()->current();
    vehicle->SetUpgradeChanged(vehicle->topSpeed());
    // Adds up the differences of the three colour channels, ignoring alpha; a fade computed in
    // floats need not land exactly on its target.
    auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 1e-4f;
    };
    // The flash takes half a second to reach white and as long to return. The checks fall at 0.5 s
    // and at 1.05 s, the second with a small margin.
    RunFor(0.5);
    EXPECT_TRUE(near(paint->materials.back()->material.color, Color::white()));
    RunFor(0.55);
    EXPECT_TRUE(near(paint->materials.back()->material.color, red->color));

    // A vehicle that is not owned is shown bare.
    Ref<GameObject> old = listener->currentGO;
    DataManager::VehicleDatas()->current(DataManager::VehicleDatas()->TryGetById("pickup_pete"));
    RunFrames(1);
    EXPECT_FALSE(old);
    ASSERT_TRUE(listener->currentGO);
    EXPECT_EQ(listener->currentGO->name, "Pickup Pete");
    // The wheel component is present on this vehicle too, but it does not listen, so the current
    // wheel is not mounted on it.
    EXPECT_FALSE(listener->currentGO->GetComponent<WheelDatasListener>()->isListener());
}

TEST_F(CatalogueRoot, ThePlayersOwnFakeEntryFollowsTheProfile) {
    Root();
    // Set before the first FakeInfo call, which builds the entry from the profile and keeps it;
    // the avatar path is "Flags/" followed by this code.
    DataManager::UserData()->countryCode = std::string("de");
    auto own = DataManager::FakeInfo();
    EXPECT_TRUE(own->isPlayer);
    EXPECT_EQ(own->order, -1);
    EXPECT_EQ(own->name, "YOU");
    EXPECT_EQ(own->avatar, "Flags/de");
    EXPECT_EQ(DataManager::FakeInfo(), own);  // made once
    // Edited as a clone so that the cached entry stays unchanged until the setter runs. The setter
    // then replaces that entry and copies name and country back into the profile.
    auto renamed = own->Clone();
    renamed->name = "Ace";
    renamed->countryCode = "fr";
    DataManager::FakeInfo(renamed);
    EXPECT_EQ(DataManager::UserData()->name, "Ace");
    EXPECT_EQ(DataManager::UserData()->countryCode, "fr");
    EXPECT_EQ(DataManager::FakeInfo(), renamed);
}

TEST(ShippedCatalogues, MatchTheGameContent) {
    Resources::ResetRoot();
    // Both objects live on the stack with no engine or game object around them; only their
    // templates are read.
    GarvoData garvo;
    ASSERT_TRUE(garvo.LoadFromResources());
    DataManager root;
    ASSERT_TRUE(root.HasCatalogueTemplates());

    std::vector<std::string> levels;
    std::set<std::string> levelIds;
    for (const auto& stage : root.stageDatas->list)
        for (const auto& level : stage->levels) {
            levels.push_back(level->prefab);
            // The set collapses duplicates, so equal sizes below prove that no two levels share an
            // id; two levels without an id would collide as well.
            levelIds.insert(level->id.value_or(""));
            EXPECT_TRUE(Resources::Exists("Levels/" + level->prefab)) << level->prefab;
        }
    // An ASSERT, because the loop below indexes the list up to totalLevel. The names must follow
    // play order, with index 0 being "Level 1".
    ASSERT_EQ(static_cast<int>(levels.size()), garvo.totalLevel);
    EXPECT_EQ(levelIds.size(), levels.size());
    for (int i = 0; i < garvo.totalLevel; ++i)
        EXPECT_EQ(levels[i], "Level " + std::to_string(i + 1));
    EXPECT_TRUE(root.stageDatas->list[0]->levels[0]->isUnlocked);

    const auto& vehicles = root.vehicleDatas->list;
    // The two vehicle lists are matched by position, so index i must mean the same vehicle in
    // both. Adding or moving an entry in one file needs the same change in the other.
    ASSERT_EQ(static_cast<int>(vehicles.size()), garvo.VehicleCount());
    for (size_t i = 0; i < vehicles.size(); ++i) {
        const auto& v = *vehicles[i];
        EXPECT_EQ(v.name, garvo.VehicleName(static_cast<int>(i)));
        EXPECT_TRUE(VehicleItemPrefab(v)) << v.prefab;
        for (const char* stat : {"top_speed", "acceleration", "handling", "nitro"})
            EXPECT_TRUE(VehicleBase(v).GetUpgrade(stat)) << v.prefab << " " << stat;
        // Wheel and paint are looked up on a copy, which leaves the template untouched.
        VehicleBase copy(v);
        ASSERT_TRUE(copy.wheel() && copy.paint());
        // The paint it names is the colour its body is drawn with.
        auto paint =
            std::find_if(root.painDatas->list.begin(), root.painDatas->list.end(),
                         [&](const auto& p) { return p->name == copy.paint()->prefabName; });
        ASSERT_NE(paint, root.painDatas->list.end()) << v.prefab;
        // The colour is written in two places, the paint catalogue and the vehicle's own template
        // file, and the two must agree.
        EXPECT_EQ((*paint)->color, VehicleTemplate::Load(v.prefab)->paint) << v.prefab;
        EXPECT_TRUE(
            root.wheelDatas->list.end() !=
            std::find_if(root.wheelDatas->list.begin(), root.wheelDatas->list.end(),
                         [&](const auto& w) { return w->name == copy.wheel()->prefabName; }))
            << v.prefab;
    }
    // A new player begins with the first vehicle, wheel and paint, so these must be owned in the
    // templates themselves.
    EXPECT_TRUE(vehicles[0]->isOwner && vehicles[0]->isUnlocked);
    EXPECT_TRUE(root.wheelDatas->list[0]->isOwner);
    EXPECT_TRUE(root.painDatas->list[0]->isOwner);
}

}  // namespace
}  // namespace wy
