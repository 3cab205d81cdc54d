// The state machine, the progress store and the authored catalogues.

#include <gtest/gtest.h>

#include <fstream>

#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

// Checks the game state machine, the progress values kept in the preferences, and the authored
// catalogues loaded through GarvoData. The state fixture creates one manager and records each
// raised transition as new state, previous state and payload text, so tests can compare the order
// of events with the log. The progress tests start no engine and wipe the preference store before
// and after each test. The catalogue tests point the resource root at the shipped assets or at a
// temporary folder and then load through the same call.
struct Seen {
    GameState current, last;
    std::string payload;
};

// An empty payload reads "null", a string reads as itself and any other type reads "?". The
// pointer form of any_cast yields null on a type mismatch instead of throwing.
std::string PayloadText(const StateData& d) {
    if (!d.has_value()) return "null";
    if (auto* s = std::any_cast<std::string>(&d)) return *s;
    return "?";
}

class StateMachineTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        manager = GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        // The event is static and outlives the fixture while the handler captures `this`, so
        // TearDown has to disconnect the token. The payload is turned into text during the call,
        // because the reference is only lent to the handler.
        token = GameStateManager::OnGameStateChanged.Add(
            [this](GameState c, GameState l, const StateData& d) {
                seen.push_back({c, l, PayloadText(d)});
            });
    }
    void TearDown() override {
        token.Disconnect();
        Harness::TearDown();
    }
    GameStateManager* manager = nullptr;
    Connection token;
    std::vector<Seen> seen;
};

TEST_F(StateMachineTest, ChangesLogAndRaiseOnceAndRepeatsAreSilent) {
    GameStateManager::Play(std::string("x"));
    GameStateManager::Pause();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].current, GameState::Pause);
    EXPECT_EQ(seen[1].last, GameState::Play);
    EXPECT_EQ(seen[1].payload, "x") << "Pause keeps the payload of the Play before it";
    EXPECT_TRUE(log.Contains("StateChanged: Play --> Pause"));

    GameStateManager::Play({});
    // Counted after the third change, so a repeated Play that logged or raised anything would show
    // as a difference. Last must also stay at Pause and not turn into Play.
    size_t lines = log.Lines().size();
    GameStateManager::Play({});
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(log.Lines().size(), lines);
    EXPECT_EQ(GameStateManager::Last(), GameState::Pause);
}

TEST_F(StateMachineTest, ForcedMainPassesThroughNone) {
    GameStateManager::Main(false, std::string("first"));
    seen.clear();
    // The machine is already in Main, so forcing it leaves and enters again. The step to None
    // still carries the old payload; the new one arrives with the second step.
    GameStateManager::Main(true, std::string("x"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].current, GameState::None);
    EXPECT_EQ(seen[0].last, GameState::Main);
    EXPECT_EQ(seen[0].payload, "first");
    EXPECT_EQ(seen[1].current, GameState::Main);
    EXPECT_EQ(seen[1].last, GameState::None);
    EXPECT_EQ(seen[1].payload, "x");
    seen.clear();
    // Without force a repeat of Main raises nothing, yet the manager's stored payload changes from
    // "x" to "y".
    GameStateManager::Main(false, std::string("y"));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(PayloadText(manager->data), "y");
}

TEST_F(StateMachineTest, ValuesAndTransitionTargets) {
    struct Row {
        std::function<void()> call;
        GameState expect;
        int value;
    };
    // The rows run in order on one manager, and the last two produce the "Complete --> Shop" line
    // checked after the loop. Both Revice targets are covered: true leads to 8 and false to 7.
    std::vector<Row> rows = {
        {[] { GameStateManager::Revice(true, {}); }, GameState::ReviceCheckPoint, 8},
        {[] { GameStateManager::Revice(false, {}); }, GameState::ReviceContinue, 7},
        {[] { GameStateManager::Other({}); }, GameState::Other, 999},
        {[this] { manager->SetGameOver(); }, GameState::GameOver, 10},
        {[] { GameStateManager::Complete({}); }, GameState::Complete, 12},
        {[] { GameStateManager::Shop({}); }, GameState::Shop, 15},
    };
    for (auto& r : rows) {
        r.call();
        EXPECT_EQ(GameStateManager::CurrentState(), r.expect);
        EXPECT_EQ(static_cast<int>(GameStateManager::CurrentState()), r.value);
    }
    EXPECT_TRUE(log.Contains("StateChanged: Complete --> Shop"));
}

TEST_F(StateMachineTest, NestedTransitionsFromHandlers) {
    // This handler starts a transition while Complete is still being raised. The recorder must
    // still see Complete first and then Next, and the outer call must not put the state back once
    // the inner one has finished.
    auto t = GameStateManager::OnGameStateChanged.Add([](GameState c, GameState, const StateData&) {
        if (c == GameState::Complete) GameStateManager::Next({});
    });
    GameStateManager::Complete({});
    t.Disconnect();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Next);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].current, GameState::Complete);
    EXPECT_EQ(seen[1].current, GameState::Next);
    EXPECT_EQ(seen[1].last, GameState::Complete);
    EXPECT_TRUE(log.Contains("StateChanged: Complete --> Next"));
}

TEST_F(StateMachineTest, SecondManagerDestroysItselfAndKeepsTheState) {
    GameStateManager::Play({});
    // Held through a Ref, which reads empty once the copy has destroyed itself; the frame gives it
    // time to do so. The current state belongs to the first manager and must not be reset by the
    // newcomer.
    Ref<GameStateManager> second(GameObject::Create("copy")->AddComponent<GameStateManager>());
    RunFrames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameStateManager::instance.get(), manager);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
}

TEST_F(StateMachineTest, ListenersRunTheirActions) {
    auto* go = GameObject::Create("Panel");
    auto* one = go->AddComponent<GameStateListener>();
    int oneRuns = 0;
    one->state = GameState::Complete;
    one->onStateChanged.Add([&] { ++oneRuns; });
    auto* many = go->AddComponent<GameStateListeners>();
    int first = 0, second = 0;
    many->events.push_back({GameState::Pause, {}});
    many->events.back().action.Add([&] { ++first; });
    // A second entry for the same state: the search stops at the first match, so this action never
    // runs.
    many->events.push_back({GameState::Pause, {}});
    many->events.back().action.Add([&] { ++second; });
    go->SetActive(false);  // the single listener reacts while inactive by default
    GameStateManager::Complete({});
    EXPECT_EQ(oneRuns, 1);
    // The list component sits on the same inactive object and reacts as well.
    GameStateManager::Pause();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "only the first entry for a state runs";
    EXPECT_TRUE(log.Contains("Panel Pause ActionList"));
}

// Runs on a bare engine with no manager. Reading the state gives None and Pause does nothing
// harmful, but Play and Main throw, so code that changes state needs a manager to exist first.
TEST(StateMachineNoInstance, TransitionsThrowExceptPause) {
    Engine::Init();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
    EXPECT_EQ(GameStateManager::Last(), GameState::None);
    EXPECT_NO_THROW(GameStateManager::Pause());
    try {
        GameStateManager::Play({});
        // Reached only if Play did not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GameStateManager::kMissingMessage);
    }
    EXPECT_THROW(GameStateManager::Main(true, {}), std::runtime_error);
    Engine::Shutdown();
}

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        // Wiping the preferences is not enough: values held in statics would carry over from the
        // test before.
        GameDefault::classState.Reset();
    }
    void TearDown() override { PlayerPrefs::DeleteAll(); }
};

TEST_F(ProgressTest, EmptyStoreDefaults) {
    EXPECT_EQ(GameDefault::Coins(), 0);
    EXPECT_EQ(GameDefault::LevelSelection(), 0);
    EXPECT_EQ(GameDefault::LevelOpen(), 0);
    EXPECT_EQ(GameDefault::SelectVehicle(), 0);
    EXPECT_EQ(GameDefault::SelectionCrusher(), 0);
    EXPECT_EQ(GameDefault::GetVehicleOpen(0), 1);
    EXPECT_EQ(GameDefault::GetCrusherOpen(0), 1);
    EXPECT_EQ(GameDefault::GetVehicleOpen(3), 0);
    EXPECT_EQ(GameDefault::GetLevelSpeedVehicle(2), 0);
    EXPECT_EQ(GameDefault::InterStart, 1);
    // Even a stored zero does not take vehicle 0 away, because the getter answers 1 for it
    // whatever the store says.
    PlayerPrefs::SetInt("VehicleOpen0", 0);
    EXPECT_EQ(GameDefault::GetVehicleOpen(0), 1) << "vehicle 0 is always owned";
}

// Progress is found again by these exact names, so changing a prefix would orphan values already
// stored. Vehicle 12 goes under "VehicleOpen12", while the coin and level totals use "TotalCoins"
// and "LevelOpens", which differ from their method names.
TEST_F(ProgressTest, KeysAreThePrefixAndTheDecimalNumber) {
    GameDefault::SetVehicleOpen(12);
    GameDefault::SetCrusherOpen(2);
    GameDefault::SetCrusherUp(2);
    GameDefault::SetLevelBonusVehicle(3);
    EXPECT_EQ(PlayerPrefs::GetInt("VehicleOpen12", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("CrusherOpen2", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("CrusherUp2", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelBonusVehicle3", 0), 1);
    GameDefault::Coins(40);
    GameDefault::LevelOpen(3);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalCoins", 0), 40);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelOpens", 0), 3);
}

// The argument is the vehicle's number and each call adds one level: two health calls for vehicle
// 4 give level 2. The event carries the vehicle number and not the level, hence {4, 4}, and the
// speed upgrade does not raise it.
TEST_F(ProgressTest, UpgradesCountUpAndHealthRaisesItsEvent) {
    std::vector<int> raised;
    auto t = GameDefault::onHpLevelChanged.Add([&](int n) { raised.push_back(n); });
    GameDefault::SetLevelHpVehicle(4);
    GameDefault::SetLevelHpVehicle(4);
    GameDefault::SetLevelSpeedVehicle(4);
    t.Disconnect();
    EXPECT_EQ(GameDefault::GetLevelHpVehicle(4), 2);
    EXPECT_EQ(GameDefault::GetLevelSpeedVehicle(4), 1);
    EXPECT_EQ(raised, (std::vector<int>{4, 4}));
}

TEST_F(ProgressTest, CoinWriteRaisesTheStoredBalance) {
    int seen = -1, reread = -1;
    // Reading the balance inside the handler shows that the value is stored before the event is
    // raised. The -1 start values would remain if it never fired.
    auto t = GameDefault::OnCoinChanged.Add([&](int n) {
        seen = n;
        reread = GameDefault::Coins();
    });
    GameDefault::Coins(750);
    t.Disconnect();
    EXPECT_EQ(seen, 750);
    EXPECT_EQ(reread, 750);
}

class CatalogueTest : public test::Harness {};

TEST_F(CatalogueTest, AuthoredCataloguesHaveTheShapesTheGameNeeds) {
    Resources::SetRoot(test::AssetsDir());
    auto* g = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
    ASSERT_TRUE(g->LoadFromResources());
    EXPECT_EQ(GarvoData::Instances.get(), g);
    EXPECT_TRUE(Validate(*g->vehiclesData).empty());
    EXPECT_TRUE(Validate(*g->crusherData).empty());
    // An ASSERT, because entries 5, 6 and 7 are indexed below and a shorter list would be read out
    // of bounds.
    ASSERT_GE(g->VehicleCount(), 10);
    EXPECT_GE(g->CrusherCount(), 3);
    EXPECT_EQ(g->totalLevel, 10);
    for (int n : {5, 6, 7})
        EXPECT_EQ(g->vehiclesData->vehicle[static_cast<size_t>(n)].buyType, BuyType::Gift);
    int none = 0;
    // Each comparison adds 0 or 1, so this counts the entries; exactly one vehicle may have no way
    // of being bought.
    for (auto& v : g->vehiclesData->vehicle) none += v.buyType == BuyType::None;
    EXPECT_EQ(none, 1);
    EXPECT_FALSE(g->soundButonClick.empty());
    for (auto& c : g->crusherData->crusher) EXPECT_GE(c.crusherUp.size(), 2u);
    EXPECT_EQ(g->VehicleName(0), g->vehiclesData->vehicle[0].vehicles);
    // An index past the end gives an empty name instead of an error.
    EXPECT_EQ(g->VehicleName(99), "");
}

TEST_F(CatalogueTest, MalformedCatalogueIsRefusedWithItsName) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Data");
    // "Rented" is not a known buy type, and the folder has no Crushers file at all. Both names
    // appear in the log, so loading goes on to the second catalogue after the first has failed.
    std::ofstream(dir.path() / "Data/Vehicles.json")
        << R"({"vehicle": [{"vehicles": "A", "buyType": "Rented"}]})";
    Resources::SetRoot(dir.path());
    auto* g = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
    EXPECT_FALSE(g->LoadFromResources());
    EXPECT_TRUE(log.ContainsPart("Data/Vehicles is malformed"));
    EXPECT_TRUE(log.ContainsPart("Data/Crushers"));
    // The root is shared by the whole process, and the folder it points to disappears with `dir`
    // at the end of the test.
    Resources::SetRoot(test::AssetsDir());
}

}  // namespace
}  // namespace wy
