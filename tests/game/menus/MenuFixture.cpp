/*
 * Builds a running game around each menu test. SetUp opens the preferences on the harness's data
 * directory, then Boot creates the long-lived objects, registers the scenes and loads the menu. Ad
 * requests, level loads and session calls are recorded in the fixture's fields, where tests
 * compare them. Restart shuts the engine down and boots again on the same directory, so a test can
 * see what was saved.
 */
#include "MenuFixture.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "game/menus/MenuServices.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/SmallScreens.h"
#include "game/scenes/SplashBuilder.h"
#include "platform/ClassState.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneManager.h"
#include "platform/UIAsset.h"
#include "ui/UIAnim.h"
#include "util/MainThreadDispatcher.h"

namespace wy::test {

// The menus' ad requests, answered by the test.
class MenuTest::AnsweredAds : public MenuServices {
  public:
    explicit AnsweredAds(MenuTest& t) : t_(t) {}
    void ShowVideoReward(AdDone done, const std::string& p, const std::string&) override {
        t_.videos.push_back(p);
        if (done) done(t_.videoSucceeds);
    }
    void ShowInterstitial(AdDone done, const std::string& p, const std::string&, bool) override {
        // Reports failure at once, whatever videoSucceeds says; that switch governs rewarded
        // videos alone.
        t_.interstitials.push_back(p);
        if (done) done(false);
    }

  private:
    MenuTest& t_;
};

void MenuTest::SetUp() {
    Harness::SetUp();
    PlayerPrefs::Open(dataDir.path());
    Boot();
}

void MenuTest::TearDown() {
    Harness::TearDown();
    PlayerPrefs::Close();
    SceneManager::ClearRegistry();
}

void MenuTest::Boot() {
    ClassState::ResetAll();  // a fresh process
    auto* answers = GameObject::Create("Answered ads");
    DontDestroyOnLoad(answers);
    MenuServices::Install(*answers, std::make_unique<AnsweredAds>(*this));
    {
        Engine::BuildScope scope;
        MainThreadDispatcher::Ensure();
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
    }
    ASSERT_TRUE(garvo->LoadFromResources());
    // Restart runs Boot again within one test, so earlier registrations are dropped before the
    // scenes are registered anew.
    SceneManager::ClearRegistry();
    // A level scene with only its overlay screens; the session's calls are counted.
    SceneManager::Register("GameScene", 2, [this](const Scene&) {
        ++gameSceneLoads;
        auto* canvas = UIAssets::Instantiate("HUD", nullptr);
        auto parts = BuildResultScreens(canvas->transform());
        parts.binding->calls.MainMenu = [this] { sessionCalls.push_back("MainMenu"); };
        parts.binding->calls.NextLevel = [this] { sessionCalls.push_back("NextLevel"); };
        parts.binding->calls.Restart = [this] { sessionCalls.push_back("Restart"); };
        parts.binding->calls.PauseToMainMenu = [this] {
            sessionCalls.push_back("PauseToMainMenu");
        };
    });
    RegisterMenuScenes();
    LoadMenu();
}

void MenuTest::LoadMenu() {
    ASSERT_TRUE(SceneManager::LoadSceneNow("MainMenu"));
    RunFor(0.5);
    // The handles are looked up again after each load, so pointers taken from an earlier ui must
    // not be kept across it.
    ui = FindMenuUI();
    ASSERT_NE(ui.garage, nullptr);
}

void MenuTest::Restart() {
    Engine::Shutdown();
    PlayerPrefs::Close();
    Engine::Init(std::make_unique<SimulatedClock>());
    PlayerPrefs::Open(dataDir.path());
    Boot();
}

void MenuTest::Press(Button* b) {
    // A failed ASSERT leaves only this helper; the calling test records the failure and runs on.
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->Click()) << b->gameObject().name << " cannot be pressed";
}

}  // namespace wy::test
