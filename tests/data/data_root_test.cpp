// The data root: loading, version stamping, the save moments, state counting, reset and the
// debug texts, on a running engine with the simulated services.

#include <gtest/gtest.h>

#include "analytics/AnalyticsHarness.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "data/DataManager.h"
#include "data/SaveGraph.h"
#include "platform/Settings.h"
#include "test_files.h"

namespace wy {
namespace {

// Takes the data root through loading, version stamping, state counting, saving and reset. The
// fixture prepares settings, a temporary data folder and the game state manager, but leaves the
// DataManager to each test, so that files and settings can be put in place before Root triggers
// the load. Loaded data is held statically and outlives the component, which is why a second root
// finds it and why Restart has to clear it to force a read from disk.
class DataRoot : public test::AnalyticsHarness {
  protected:
    void SetUp() override {
        AnalyticsHarness::SetUp();
        StartServices();
        Settings::Clear();
        Settings::Set("app.package_id", "com.test.game");
        Settings::Set("app.version", "1.2.3");
        Settings::Set("app.bundle_version", 42);
        FileData::persistentDataPath = dataDir.path();
        // A placeholder that loading must replace with the package id; the first test checks this.
        DataManagerBase::SAVEFILE = "game";
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        loaded = 0;
        // The callback captures the fixture, so the token has to be disconnected before the
        // fixture goes away. The counter shows how often a load really happened.
        token = DataManager::OnLoaded.Add([this] { ++loaded; });
    }
    void TearDown() override {
        token.Disconnect();
        AnalyticsHarness::TearDown();
        FileData::persistentDataPath.clear();
        Settings::Clear();
    }

    // Sets loadOnStart before the frame in which the component starts, so with the default the
    // data is loaded on return. With false the root exists but holds no data. The engine owns the
    // object; the pointer is good until it is destroyed or the engine shuts down.
    DataManager* Root(bool loadOnStart = true) {
        auto* root = GameObject::Create("DataManager")->AddComponent<DataManager>();
        root->loadOnStart = loadOnStart;
        RunFrames(1);
        return root;
    }
    // A new run of the game on the same data folder.
    void Restart() {
        // Shutdown takes the objects with it, and the class state must be reset as well, or the
        // next root would find the old data still loaded. Settings and the data folder are
        // untouched, so a test can change the bundle version before calling Root. No data root is
        // created here.
        Engine::Shutdown();
        DataManager::classState.Reset();
        Engine::Init(std::make_unique<SimulatedClock>());
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    }
    // Named after the package id, not after the SAVEFILE value given in SetUp.
    std::filesystem::path SavePath() const { return dataDir.path() / "com.test.game.gd"; }

    int loaded = 0;
    Connection token;
};

TEST_F(DataRoot, FreshInstallStartsFromTheTemplateAndStampsTheBuild) {
    Root();
    EXPECT_EQ(DataManagerBase::SAVEFILE, "com.test.game");
    EXPECT_TRUE(log.Contains("[LoadData] Error com.test.game NOT found"));
    ASSERT_TRUE(DataManager::IsLoaded());
    EXPECT_EQ(loaded, 1);
    auto user = DataManager::UserData();
    EXPECT_TRUE(user->isFirstTime());
    EXPECT_TRUE(user->isNew());
    // A fresh profile takes the running build as both its install and its current version. A later
    // build moves only the current one, as the restart test shows.
    EXPECT_EQ(user->versionInstall(), 42);
    EXPECT_EQ(user->versionCurrent(), 42);
    EXPECT_EQ(user->name, "YOU");
    // The same object, not an equal copy: changes made through UserData() are what a save of
    // GameData() writes.
    EXPECT_EQ(DataManager::GameData()->userData, user);
    EXPECT_EQ(DataManager::BundleVersion(), 42);
    // The analytics front's status log shows the live configuration.
    DataManager::GameConfig()->adShowInterFTUE = 3;
    // The change above was never saved, so the JSON must come from the object in memory. Its keys
    // are bare field names, without the declaring class that the save format puts in front of an
    // inherited private field.
    const auto config = nlohmann::json::parse(FirebaseManager::gameConfigJson());
    EXPECT_EQ(config["adShowInterFTUE"], 3);
    EXPECT_EQ(config["_FTUE_Character"], "masarati");
    EXPECT_FALSE(config.contains("GameConfigBase+_FTUE_Character"));
    EXPECT_TRUE(FirebaseManager::profileExists());
    EXPECT_FALSE(std::filesystem::exists(SavePath()));  // nothing saves by itself

    DataManager::Save();
    ASSERT_TRUE(std::filesystem::exists(SavePath()));
    EXPECT_TRUE(log.Contains("[FileData] Save Done: com.test.game\n" + SavePath().string()));
    DataManager::Save();
    EXPECT_TRUE(log.ContainsPart("[FileData] Save Done: com.test.game "));  // with the date
}

TEST_F(DataRoot, RestartAfterAnUpdateKeepsTheSavedProfileAndConfiguration) {
    Root();
    DataManager::GameConfig()->_timePlayToShowAd = 45.5f;
    DataManager::UserData()->totalWin = 3;
    DataManager::Save();

    Restart();
    // Has to change before Root, since the version is stamped during the load.
    Settings::Set("app.bundle_version", 43);
    Root();
    auto user = DataManager::UserData();
    EXPECT_FALSE(user->isNew());
    EXPECT_FALSE(user->isFirstTime());
    EXPECT_EQ(user->versionInstall(), 42);
    EXPECT_EQ(user->versionCurrent(), 43);
    EXPECT_EQ(user->totalWin, 3);
    EXPECT_FLOAT_EQ(DataManager::GameConfig()->timePlayToShowAd(), 45.5f);
    EXPECT_TRUE(log.Contains("[LoadData] Done: com.test.game"));
}

TEST_F(DataRoot, GameStatesAreCountedOnlyOnceLoaded) {
    // Without loaded data the states are ignored: no profile is created just to count them.
    auto* unloaded = Root(false);
    GameStateManager::Ready({});
    GameStateManager::Play({});
    GameStateManager::Complete({});
    EXPECT_EQ(DataManager::UserData(), nullptr);
    Destroy(&unloaded->gameObject());
    RunFrames(1);

    // A sequence of states entered from the main menu, and the totals a fresh profile must show
    // afterwards.
    struct Case {
        std::vector<GameState> states;
        int64_t play;
        int complete;
        int win;
    };
    // Both Complete and GameOver count as a completed run, but only Complete counts as a win.
    // Play, Complete, Play, GameOver, Play therefore gives 3 plays, 2 completed and 1 win. Ready
    // followed by Play is one run, not two.
    const Case cases[] = {
        {{GameState::Ready, GameState::Play, GameState::GameOver}, 1, 1, 0},
        {{GameState::Ready, GameState::Play, GameState::Complete}, 1, 1, 1},
        {{GameState::Ready, GameState::Play, GameState::Pause, GameState::Play}, 1, 0, 0},
        // Play straight from the menu, a restart or a finished level starts a new run; after
        // a pause, a revive or a wait it goes on with the same one.
        {{GameState::Main, GameState::Play, GameState::Complete}, 1, 1, 1},
        {{GameState::Load, GameState::Play, GameState::Restart, GameState::Play}, 2, 0, 0},
        {{GameState::Init, GameState::Play, GameState::Next, GameState::Play}, 2, 0, 0},
        {{GameState::Play, GameState::Complete, GameState::Play, GameState::GameOver,
          GameState::Play},
         3,
         2,
         1},
        {{GameState::Play, GameState::ReviceContinue, GameState::Play, GameState::ReviceCheckPoint,
          GameState::Play, GameState::WaitGameOver, GameState::Play, GameState::WaitComplete,
          GameState::Play},
         1,
         0,
         0},
    };
    for (const auto& c : cases) {
        // Drops the previous case's profile. Nothing in this test saves, so the load below starts
        // again from the template with all totals at 0.
        DataManager::classState.Reset();
        auto* root = GameObject::Create("DataManager")->AddComponent<DataManager>();
        // Loads at once instead of waiting for a frame, so the very first state is already
        // counted.
        root->Load();
        // Puts every case at the menu. Without it, a case that opens with Play would carry on from
        // the last state of the case before, and its first run might not count as new.
        GameStateManager::Main(true, {});
        for (auto s : c.states) {
            switch (s) {
                case GameState::Ready:
                    GameStateManager::Ready({});
                    break;
                case GameState::Play:
                    GameStateManager::Play({});
                    break;
                case GameState::Pause:
                    GameStateManager::Pause();
                    break;
                case GameState::GameOver:
                    GameStateManager::GameOver({});
                    break;
                case GameState::Complete:
                    GameStateManager::Complete({});
                    break;
                case GameState::Load:
                    GameStateManager::Load({});
                    break;
                case GameState::Init:
                    GameStateManager::Init({});
                    break;
                case GameState::Restart:
                    GameStateManager::Restart({});
                    break;
                case GameState::Next:
                    GameStateManager::Next({});
                    break;
                // One call serves both revive states; its flag selects the checkpoint variant.
                case GameState::ReviceContinue:
                case GameState::ReviceCheckPoint:
                    GameStateManager::Revice(s == GameState::ReviceCheckPoint, {});
                    break;
                case GameState::WaitGameOver:
                    GameStateManager::WaitGameOver({});
                    break;
                case GameState::WaitComplete:
                    GameStateManager::WaitComplete({});
                    break;
                default:
                    GameStateManager::Main(false, {});
                    break;
            }
        }
        auto user = DataManager::UserData();
        EXPECT_EQ(user->totalPlay(), c.play);
        EXPECT_EQ(user->totalComplete, c.complete);
        EXPECT_EQ(user->totalWin, c.win);
        // The frame completes the destruction, so that two roots never listen to the same states.
        Destroy(&root->gameObject());
        RunFrames(1);
    }
}

TEST_F(DataRoot, FinishedLevelsReportLevelUp) {
    // The front must be running before the states change, as the events are read back from its
    // sink.
    StartFront();
    GameDefault::LevelSelection(4);
    Root();
    GameStateManager::Ready({});
    GameStateManager::Play({});
    GameStateManager::Complete({});
    auto events = SinkEvents("level_up");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["params"]["level"], 4);
    // The play total is sent as the text "1", whereas the level above is a number.
    auto plays = SinkEvents("total_play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["params"]["value"], "1");
}

TEST_F(DataRoot, ASecondRootTakesOverWithoutLoadingAgain) {
    auto* first = Root();
    auto user = DataManager::UserData();
    // The newest root becomes the instance. It finds the data already loaded, so the load counter
    // stays at 1 and the profile object is the same.
    auto* second = Root();
    EXPECT_EQ(DataManager::instance.get(), second);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(DataManager::UserData(), user);
    // Destroying the older root must not clear the instance, which now belongs to the second one.
    Destroy(&first->gameObject());
    RunFrames(1);
    EXPECT_EQ(DataManager::instance.get(), second);
    GameStateManager::Ready({});
    GameStateManager::Play({});
    EXPECT_EQ(user->totalPlay(), 1);  // counted once, by the live root
}

TEST_F(DataRoot, SaveMomentsFollowTheFlags) {
    auto* root = Root();
    root->saveOnPause = false;
    Engine::SendApplicationPause(true);
    RunFrames(1);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    root->saveOnPause = true;
    // Resumes first, so that the next call is again a change from running to paused.
    Engine::SendApplicationPause(false);
    Engine::SendApplicationPause(true);
    RunFrames(1);
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
    // The data has not changed since the last save. With the file removed, only a real write on
    // quitting can bring it back.
    std::filesystem::remove(SavePath());
    Engine::Quit();
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

TEST_F(DataRoot, SaveWithoutARootWritesNothing) {
    DataManager::Save();
    EXPECT_TRUE(log.Contains("DataManager NULL"));
    // A root that has loaded nothing is treated like no root: writing here could replace a good
    // save with an empty one.
    Root(false);
    DataManager::Save();  // nothing loaded yet
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

// A broken file, and a small one that would unfold into gigabytes of copied texts.
TEST_F(DataRoot, AnUnreadableSaveIsKeptAsideBeforeTheNextSaveReplacesIt) {
    for (const auto& bad : {std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0x13},
                            test::SharedTextSave(400, 256u << 10)}) {
        // Clears what the previous round loaded; otherwise Root would keep that data and never
        // read the bad file.
        Restart();
        // Also removes the copy set aside in the previous round, so the search below can find only
        // this round's.
        for (auto& e : std::filesystem::directory_iterator(dataDir.path()))
            if (e.path().filename().string().starts_with("com.test.game.gd"))
                std::filesystem::remove(e.path());
        test::WriteBytes(SavePath(), bad);
        Root();
        EXPECT_TRUE(DataManager::UserData()->isFirstTime());
        EXPECT_TRUE(log.ContainsPart("[LoadData] com.test.game: "));
        EXPECT_EQ(test::ReadBytes(SavePath()), bad);  // left in place

        // Loading leaves the bad file alone; it is this save that moves it aside before writing
        // its own.
        DataManager::Save();
        std::filesystem::path aside;
        // The name ends in a part the test cannot predict, so the file is found by its prefix.
        for (auto& e : std::filesystem::directory_iterator(dataDir.path()))
            if (e.path().filename().string().starts_with("com.test.game.gd.unreadable-"))
                aside = e.path();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(test::ReadBytes(aside), bad);
        EXPECT_TRUE(log.Contains("[FileData] Unreadable save kept as " + aside.string()));
        EXPECT_NO_THROW(SaveGraph::Read(test::ReadBytes(SavePath())));
    }
}

TEST_F(DataRoot, AFileWithoutProfileOrConfigurationStartsThosePartsFresh) {
    GameData partial;
    // Written as nulls inside an otherwise valid file, so the load succeeds and has to fill in the
    // gaps itself.
    partial.userData = nullptr;
    partial.gameConfig = nullptr;
    test::WriteBytes(SavePath(), SaveGraph::Write(partial));
    Root();
    ASSERT_NE(DataManager::UserData(), nullptr);
    ASSERT_NE(DataManager::GameConfig(), nullptr);
    EXPECT_EQ(DataManager::UserData()->name, "YOU");
    EXPECT_NE(DataManager::UserData()->levelData, nullptr);
}

TEST_F(DataRoot, ResetWipesPreferencesAndTheSaveFile) {
    auto* root = Root();
    DataManager::Save();
    PlayerPrefs::SetInt("Coins", 500);
    root->ResetData();
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_TRUE(log.Contains("ResetData DONE!"));
    // The check is made after the file is gone: reset works on stored data and does not unload the
    // profile.
    EXPECT_NE(DataManager::UserData(), nullptr);  // memory is left as it is
}

TEST_F(DataRoot, DoLoadWaitsForARootToExist) {
    auto* host = GameObject::Create("Splash")->AddComponent<test::RoutineHost>();
    Ref<test::RoutineHost> ref(host);
    // Wrap sets done when the inner routine ends. With no root it is still waiting after three
    // frames.
    host->StartRoutine(host->Wrap(DataManager::DOLoad()));
    RunFrames(3);
    EXPECT_FALSE(ref->done);
    // This root does not load on start, so the single load counted below is the work of the
    // routine.
    Root(false);
    RunFrames(2);
    EXPECT_TRUE(ref->done);
    EXPECT_EQ(loaded, 1);
}

TEST_F(DataRoot, VersionLabelsAndDebugSummary) {
    auto* labelObject = GameObject::Create("Version");
    auto* text = labelObject->AddComponent<Text>();
    labelObject->AddComponent<VersionInfo>()->version = Ref<Text>(text);
    auto* infoText = GameObject::Create("PlayerInfo")->AddComponent<Text>();
    auto* root = GameObject::Create("DataManager")->AddComponent<DataManager>();
    // Assigned before the first frame, like the version label, so both are there when the root
    // starts.
    root->playerInfo = Ref<Text>(infoText);
    RunFrames(1);
    EXPECT_EQ(text->text, "VERSION 1.2.3 [42]");
    ASSERT_EQ(root->versions.size(), 1u);
    DataManager::UserData()->_levelPoint = 0.25f;
    GameStateManager::Ready({});
    GameStateManager::Play({});
    // One run, played and lost: 0 wins, 1 completed, 1 play. No frame follows, so the summary must
    // be rewritten by the state change itself.
    GameStateManager::GameOver({});
    EXPECT_EQ(infoText->text,
              "PLAYER INFO:\nWin - Compelete - Play: 0 - 1 - 1\nWin - Lose Streak: 0 - 0\n"
              "Point: 0.25\nStage - Level: STAGE 1 - Level 1");
}

}  // namespace
}  // namespace wy
