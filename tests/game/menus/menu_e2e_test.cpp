// Levels 1-3 from a fresh data directory, played by the bot through the menus with button
// presses only; then the progress, the volumes and the language survive restarts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/Bot.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/menus/MenuServices.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/SmallScreens.h"
#include "game/scenes/MainMenuBuilder.h"
#include "game/scenes/SplashBuilder.h"
#include "platform/ClassState.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/physics/VehicleCamera.h"
#include "testkit/Harness.h"
#include "ui/UIAnim.h"
#include "util/MainThreadDispatcher.h"

namespace wy {
namespace {

// What a finish must pay, from the published formula and the state at the finish.
int ExpectedTotal() {
    const int L = GameDefault::LevelSelection();
    // Grows with the level: level 1 gives (50 - 50) * 1 + 500 = 500, level 2 gives 600 and level 3
    // gives 800.
    const int complete = (L * 50 - 50) * L + 500;
    const auto& v = GarvoData::Instances->vehiclesData->vehicle[GameDefault::SelectVehicle()];
    const float bonus =
        v.Bonus.At(GameDefault::GetLevelBonusVehicle(GameDefault::SelectVehicle())).number;
    // nearbyint rounds to the nearest whole number, by default taking halves to the even one,
    // whereas the casts for health and crusher below cut the fraction off. Mixing them up would
    // put the total out by a coin.
    const int vehicleBonus = static_cast<int>(std::nearbyint(bonus * complete / 100.0f));
    // An hpVehicleFinish of 1 at level 1 adds 1 * 500 * 0.5 = 250. The max keeps a negative value
    // from lowering the total.
    const int health =
        std::max(0, static_cast<int>(GameDefault::hpVehicleFinish * complete * 0.5f));
    const auto& c = GarvoData::Instances->crusherData->crusher[GameDefault::SelectionCrusher()];
    const int crusher = static_cast<int>(
        c.upgradeInfores[GameDefault::GetCrusherUp(GameDefault::SelectionCrusher())].bonus * 20);
    return complete + vehicleBonus + health + crusher;
}

// Every rewarded video is watched to the end.
class WatchedVideos : public MenuServices {
  public:
    void ShowVideoReward(AdDone done, const std::string&, const std::string&) override {
        if (done) done(true);
    }
};

// Plays whole runs in one test. Start and Stop bracket a process, and Restart puts a new engine
// between them while the data directory stays, so only saved state links one run to the next.
class MenuLoopTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        Start();
    }
    void TearDown() override {
        Stop();
        Harness::TearDown();
        SceneManager::ClearRegistry();
        // Drops the bot setting made in Start, which would otherwise outlive this test.
        Settings::Clear();
    }
    // A fresh process on the data directory.
    void Start() {
        // Opened before the game's objects are created, so that they find the saved values.
        PlayerPrefs::Open(dataDir.path());
        ClassState::ResetAll();
        auto* videos = GameObject::Create("Watched videos");
        DontDestroyOnLoad(videos);
        MenuServices::Install(*videos, std::make_unique<WatchedVideos>());
        Settings::Set("bot.level_seconds", 60);
        {
            Engine::BuildScope scope;
            MainThreadDispatcher::Ensure();
            GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
            garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
        }
        ASSERT_TRUE(garvo->LoadFromResources());
        GameStateManager::Main(false, {});
        // Leaves the registry empty, so OpenMenu has to register the menu scenes before it asks
        // for one.
        SceneManager::ClearRegistry();
    }
    void Stop() {
        Engine::Quit();
        Engine::Shutdown();
        // Saved after quitting and shutting down, so values written during those steps still reach
        // the data directory before it is closed.
        PlayerPrefs::Save();
        PlayerPrefs::Close();
    }
    void Restart() {
        Stop();
        Engine::Init(std::make_unique<SimulatedClock>());
        Start();
    }
    // The menu as the splash opens it; this fixture runs none of the splash's services.
    void OpenMenu() {
        RegisterMenuScenes();
        // Only requests the scene; callers have to step the engine before they look for the menu.
        SceneManager::LoadScene("MainMenu");
    }
    // Runs the bot to its end: it drives every level itself, to the crusher and the finish.
    void RunBot(Bot& bot) {
        bot.Begin();
        OpenMenu();
        // Counted in the engine's unscaled time from now, so a bot that gets stuck ends in a
        // failed assertion instead of an endless loop.
        const double limit = Time::unscaledTime() + 1500;
        while (!bot.Done() && Time::unscaledTime() < limit) {
            Engine::Step();
            bot.Tick();
        }
        ASSERT_TRUE(bot.Done()) << "the bot did not finish";
    }
    GarvoData* garvo = nullptr;
};

TEST_F(MenuLoopTest, ThreeLevelsThroughTheMenusThenRestarts) {
    std::vector<int> credits, spends, expected;
    // Turns balance changes into separate lists of credits and spends. last starts at 0, the
    // balance of a fresh directory, and must be updated on each call or the next difference would
    // be wrong.
    auto coinToken = GameDefault::OnCoinChanged.Add([&, last = 0](int now) mutable {
        if (now > last) credits.push_back(now - last);
        if (now < last) spends.push_back(last - now);
        last = now;
    });
    auto stateToken = GameStateManager::OnGameStateChanged.Add(
        [&](GameState current, GameState, const StateData&) {
            if (current != GameState::Complete) return;
            // Worked out at the moment of completion, because the bot shops between levels and may
            // change the vehicle, crusher or upgrades the formula reads.
            const int total = ExpectedTotal();
            expected.push_back(total);
            // A total of 500 is credited first, then another 1000 for the watched video, which
            // makes three times the total.
            expected.push_back(total * 2);  // the triple adds twice the total
        });
    Options o;
    o.headless = o.autoplay = true;
    o.levelFrom = 1;
    o.levelTo = 3;
    {
        Bot bot(o);
        RunBot(bot);
        EXPECT_EQ(bot.stats().levelsCompleted, 3);
    }
    coinToken.Disconnect();
    stateToken.Disconnect();
    // Three levels with two credits each. The comparison below also fixes their order and amounts,
    // so any other income would fail it.
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(credits, expected);
    int balance = 0;
    for (int c : credits) balance += c;
    for (int s : spends) balance -= s;
    EXPECT_EQ(GameDefault::Coins(), balance);
    EXPECT_FALSE(spends.empty()) << "the bot shopped between levels";
    EXPECT_EQ(GameDefault::LevelOpen(), 3);
    EXPECT_EQ(GameDefault::RewardVehicleComplete(), 1);
    // Which of the three gift vehicles is given is left open; the sum only demands that exactly
    // one is.
    int gifts = 0;
    for (int v : {5, 6, 7}) gifts += GameDefault::GetVehicleOpen(v);
    EXPECT_EQ(gifts, 1) << "one gift vehicle, taken the first time";
    EXPECT_EQ(GameDefault::GetVehicleOpen(0), 1);
    EXPECT_EQ(GameDefault::GetVehicleOpen(GameDefault::SelectVehicle()), 1);
    const int coins = GameDefault::Coins();

    // Second process: the progress is there; set volumes and language through the settings.
    Restart();
    EXPECT_EQ(GameDefault::Coins(), coins);
    EXPECT_EQ(GameDefault::LevelOpen(), 3);
    OpenMenu();
    RunFor(1.0);
    auto ui = FindMenuUI();
    ASSERT_NE(ui.garage, nullptr);
    EXPECT_EQ(ui.languageAnim->status(), UIAnimStatus::IsHide) << "only the first run asks";
    ASSERT_TRUE(ui.btnSettings->Click());
    RunFor(0.3);
    ASSERT_TRUE(ui.musicToggle->Click());
    ASSERT_TRUE(ui.soundToggle->Click());
    ASSERT_TRUE(ui.settings->btnLanguage->Click());
    RunFor(0.3);
    ASSERT_TRUE(ui.language->buttons.at(3)->btn->Click());  // Spanish
    ASSERT_TRUE(ui.language->btnClose->Click());
    RunFor(0.3);

    // Third process: the choices held; a bot run carries on with level 4.
    Restart();
    // The default of -1 separates a volume saved as 0 from one that was not saved at all.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MusicManager", -1), 0.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SoundManager", -1), 0.0f);
    EXPECT_EQ(Localization::CurrentLanguage(), "Spanish");
    // levelFrom is still 1, so the range covers a single level. The bot starts it from the saved
    // progress: three levels are done, hence level 4.
    o.levelTo = 1;
    Bot again(o);
    RunBot(again);
    EXPECT_EQ(again.firstLevel(), 4);
    EXPECT_EQ(GameDefault::LevelOpen(), 4);
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
    EXPECT_FALSE(FindMenuUI().musicToggle->isOn());
    EXPECT_FALSE(FindMenuUI().soundToggle->isOn());
}

TEST_F(MenuLoopTest, EveryScenesVolumeControlsAreBoundWithoutWarnings) {
    // The log is not cleared in this test, so each call covers everything since the start and the
    // first failing check shows which scene brought the warning.
    auto warned = [&] {
        return log.ContainsPart("[MusicManager] volumeSlider or musicToggle NOT FOUND!") ||
               log.ContainsPart("[SoundManager] volumeSlider or soundToggle NOT FOUND!");
    };
    OpenMenu();
    RunFor(1.0);
    EXPECT_FALSE(warned()) << "start-up and menu";
    ASSERT_NE(MusicManager::instance, nullptr);
    EXPECT_TRUE(MusicManager::instance->IsPlaying());

    ASSERT_TRUE(SceneManager::LoadSceneNow("GameScene"));
    RunFor(1.0);
    EXPECT_FALSE(warned()) << "level scene";
    // The pause screen carries the level's controls.
    auto screens = FindResultScreens();
    ASSERT_NE(screens.soundToggle, nullptr);
    ASSERT_NE(screens.musicToggle, nullptr);
    // The toggles belong to the pause screen, so the game is paused and given time to show it
    // before they are clicked.
    GameStateManager::Pause();
    RunFor(0.5);
    ASSERT_TRUE(screens.soundToggle->Click());
    ASSERT_TRUE(screens.musicToggle->Click());
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);

    ASSERT_TRUE(SceneManager::LoadSceneNow("MainMenu"));
    RunFor(1.0);
    EXPECT_FALSE(warned()) << "back in the menu";
    auto ui = FindMenuUI();
    // The menu was built anew after the level, so its toggles must take their state from the
    // volumes muted on the pause screen.
    EXPECT_FALSE(ui.musicToggle->isOn());
    EXPECT_FALSE(ui.soundToggle->isOn());
    ASSERT_TRUE(ui.btnSettings->Click());
    RunFor(0.3);
    ASSERT_TRUE(ui.musicToggle->Click());
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.75f) << "the menu's toggle drives the music again";
}

TEST_F(MenuLoopTest, LevelSceneKeysFlipTheDashboardAndCycleTheDrivingCamera) {
    OpenMenu();
    RunFor(1.0);
    ASSERT_TRUE(SceneManager::LoadSceneNow("GameScene"));
    RunFor(1.0);
    auto* cam = FindObjectOfType<VehicleCamera>();
    ASSERT_NE(cam, nullptr);
    GameObject* speed = GameObject::Find("Speed");
    ASSERT_NE(speed, nullptr);
    // Holds the key for one frame and releases it for another. Without the release, the second
    // press of the same key would be one long hold instead of a new press.
    auto press = [&](KeyCode key) {
        Input::BeginFrame();
        Input::SetKey(key, true);
        RunFrames(1);
        Input::BeginFrame();
        Input::SetKey(key, false);
        RunFrames(1);
    };
    // Each press moves the camera one mode on, so two presses show that it steps through the modes
    // instead of switching between two.
    press(KeyCode::L);
    EXPECT_EQ(cam->mode, VehicleCamera::Mode::Far);
    press(KeyCode::L);
    EXPECT_EQ(cam->mode, VehicleCamera::Mode::Overhead);
    press(KeyCode::P);
    EXPECT_TRUE(speed->activeSelf()) << "the first switch shows the full dashboard";
    press(KeyCode::P);
    EXPECT_FALSE(speed->activeSelf());
}

}  // namespace
}  // namespace wy
