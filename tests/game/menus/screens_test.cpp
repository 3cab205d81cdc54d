// The level list, the gift offer, the result and pause screens and the small screens, through
// their buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "MenuFixture.h"
#include "ads/AdsManagerUI.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "debug/DebugMode.h"
#include "debug/VersionInfo.h"
#include "game/menus/Garage.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/RewardCar.h"
#include "game/menus/SmallScreens.h"
#include "platform/Application.h"
#include "platform/Localization.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "ui/UIAnim.h"

namespace wy {
namespace {

using test::MenuTest;

class ScreensTest : public MenuTest {
  protected:
    // Leaves the level list fully shown. The garage stays in crusher mode after the list is
    // closed, so on a second call the first press is skipped; pressed anyway, it would already
    // open the list and the next press would be one too many.
    void OpenLevelList() {
        if (!ui.garage->crusherMode()) Press(ui.garage->btnPlay);  // to crusher mode
        Press(ui.garage->btnPlay);                                 // to the level list
        RunFor(0.5);
        ASSERT_EQ(ui.levelsAnim->status(), UIAnimStatus::IsShow);
    }
    LevelButtonController& LevelButton(int i) { return *ui.levels->levelButtons.at(i); }
    void EnterLevelScene() {
        ASSERT_TRUE(SceneManager::LoadSceneNow("GameScene"));
        RunFrames(2);
        screens = FindResultScreens();
        ASSERT_NE(screens.complete, nullptr);
    }
    ResultScreenParts screens;
};

// ---- level list ----

TEST_F(ScreensTest, LevelsUpToTheOpenedOneCanBeStarted) {
    OpenLevelList();
    ASSERT_EQ(ui.levels->levelButtons.size(), 10u);
    EXPECT_TRUE(LevelButton(0).isUnlocked());
    EXPECT_EQ(LevelButton(0).levelTxt->text, "Level 1");
    EXPECT_FALSE(LevelButton(1).isUnlocked());
    EXPECT_TRUE(Shown(LevelButton(1).iconO));
    Press(LevelButton(1).btn);  // locked: only the click
    // Two seconds is longer than a real start takes (the next test sees the load within 1.5 s), so
    // a zero count here means refused and not merely still loading.
    RunFor(2);
    EXPECT_EQ(gameSceneLoads, 0);
    EXPECT_EQ(GameDefault::LevelSelection(), 0);

    // The stored number is the index of the last opened level: with 1, buttons 0 and 1 can be
    // started and button 2 cannot. The list is closed and opened again before the check. One press
    // on play is enough, as the garage is still in crusher mode.
    GameDefault::LevelOpen(1);
    Press(ui.levels->btnBack);
    RunFor(0.5);
    Press(ui.garage->btnPlay);
    RunFor(0.5);
    EXPECT_TRUE(LevelButton(1).isUnlocked());
    EXPECT_FALSE(LevelButton(2).isUnlocked());
}

TEST_F(ScreensTest, StartingALevelGoesThroughTheLoadingScreenOnce) {
    GameDefault::SetVehicleOpen(2);
    GameDefault::SelectVehicle(2);
    LoadMenu();
    GameDefault::LevelOpen(3);
    // Opening and closing the list again must not wire a second start.
    for (int i = 0; i < 3; ++i) {
        OpenLevelList();
        Press(ui.levels->btnBack);
        RunFor(0.5);
    }
    OpenLevelList();
    GameDefault::InterStart = 0;
    Press(LevelButton(2).btn);
    EXPECT_TRUE(interstitials.empty());
    EXPECT_EQ(GameDefault::LevelSelection(), 2);
    EXPECT_TRUE(UILoading::IsShown());
    // The press starts a show of about 0.2 s followed by a 1 s fill, so the scene load falls near
    // 1.2 s: not yet at 1.0, done at 1.5. A count of 1 also proves that the four openings of the
    // list left one handler on the button.
    RunFor(1.0);
    EXPECT_EQ(gameSceneLoads, 0) << "the bar fills for a second first";
    RunFor(0.5);
    EXPECT_EQ(gameSceneLoads, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(MainMenu::kSelectedVehicleKey, -1), 2);
    RunFor(1);
    EXPECT_FALSE(UILoading::IsShown()) << "the new scene takes the loading screen down";
}

TEST_F(ScreensTest, InterStartRequestsAnInterstitialWithoutWaiting) {
    OpenLevelList();
    GameDefault::InterStart = 1;
    Press(LevelButton(0).btn);
    EXPECT_EQ(interstitials, (std::vector<std::string>{"ShowInterStart"}));
    RunFor(1.5);
    EXPECT_EQ(gameSceneLoads, 1);
}

// ---- gift offer ----

class RewardTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        p = FindPersistentUI();
        ASSERT_NE(p.reward, nullptr);
    }
    // Open uses up 0.4 s of the 1.2 s intro. The tests below count on this: one more second makes
    // 1.4 s, and the cards can be picked.
    void Open() {
        p.rewardAnim->Show();
        RunFor(0.4);
    }
    void Close() {
        p.rewardAnim->Hide();
        RunFor(0.3);
    }
    // The card position that hides vehicle v.
    int CardOf(int v) {
        for (int k = 1; k <= 3; ++k)
            if (p.reward->selectCar(k) == v) return k;
        return 0;
    }
    Button* Card(int k) {
        return (k == 1 ? p.reward->btnCar1 : k == 2 ? p.reward->btnCar2 : p.reward->btnCar3).get();
    }
    Button* Video(int k) {
        return (k == 1 ? p.reward->btnAds1 : k == 2 ? p.reward->btnAds2 : p.reward->btnAds3).get();
    }
    PersistentUI p;
};

TEST_F(RewardTest, EveryShowingDealsTheThreeGiftVehicles) {
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 8; ++i) {
        Open();
        std::vector<int> cars{p.reward->selectCar(1), p.reward->selectCar(2),
                              p.reward->selectCar(3)};
        // The order is stored before sorting, because the sort makes the deals look alike. If the
        // six possible orders are equally likely, eight equal deals happen about once in 280,000
        // runs (6 to the power 7), so a set of size 1 points to a fixed order.
        orders.insert(cars);
        std::sort(cars.begin(), cars.end());
        EXPECT_EQ(cars, (std::vector<int>{5, 6, 7}));
        Close();
    }
    EXPECT_GT(orders.size(), 1u) << "the order is drawn at random";
}

TEST_F(RewardTest, PickThenOneVideoClaimThenTheCloseButton) {
    Open();
    Press(Card(1));  // the intro is still playing
    EXPECT_EQ(p.reward->intSelect(), -1);
    RunFor(1.0);
    ASSERT_TRUE(p.reward->isActivate());

    const int second = p.reward->selectCar(2);
    Press(Card(2));
    EXPECT_EQ(GameDefault::GetVehicleOpen(second), 1);
    EXPECT_EQ(GameDefault::SelectVehicle(), second);
    Press(Card(1));  // after the pick: only the click
    EXPECT_EQ(GameDefault::GetVehicleOpen(p.reward->selectCar(1)), 0);
    EXPECT_FALSE(Shown(p.reward->objVideo));
    RunFor(1.05);
    EXPECT_TRUE(Shown(p.reward->objVideo));
    EXPECT_FALSE(Shown(&Video(2)->gameObject())) << "the picked card offers no video";

    videoSucceeds = false;
    // A failed video must leave the offer usable, so the same button is pressed again afterwards.
    // The successful press opens the vehicle, selects it in place of the picked one and takes the
    // offer down. One of the three vehicles therefore stays closed.
    Press(Video(3));
    EXPECT_TRUE(Shown(p.reward->objVideo)) << "a failed video leaves the offer";
    videoSucceeds = true;
    const int third = p.reward->selectCar(3);
    Press(Video(3));
    EXPECT_EQ(videos.back(), "VideoRewardVehicle");
    EXPECT_EQ(GameDefault::GetVehicleOpen(third), 1);
    EXPECT_EQ(GameDefault::SelectVehicle(), third);
    EXPECT_FALSE(Shown(p.reward->objVideo)) << "only one video claim";
    EXPECT_EQ(GameDefault::GetVehicleOpen(p.reward->selectCar(1)), 0);

    EXPECT_FALSE(Shown(p.reward->Hide));
    // The close button appears about 3 s after the pick. The waits add up to 1.05 + 1.9 = 2.95 s,
    // still hidden, and then to 3.05 s, shown.
    RunFor(1.9);  // 2.95 s after the pick
    EXPECT_FALSE(Shown(p.reward->Hide));
    RunFor(0.1);
    ASSERT_TRUE(Shown(p.reward->Hide));
    Press(p.reward->Hide);
    RunFor(0.3);
    EXPECT_EQ(p.rewardAnim->status(), UIAnimStatus::IsHide);
}

TEST_F(RewardTest, TheOfferWaitsInGameTimeAndCelebratesWithRealEffects) {
    ASSERT_EQ(p.reward->particles.size(), 3u);
    for (auto& fx : p.reward->particles) {
        ASSERT_TRUE(fx);
        EXPECT_GT(fx->maxParticles, 0);
        EXPECT_GT(fx->lifetime, 0);
        EXPECT_GT(fx->startColor.a, 0);
    }
    auto playing = [&] {
        std::vector<bool> out;
        for (auto& fx : p.reward->particles) out.push_back(fx->isPlaying());
        return out;
    };
    const std::vector<bool> none(3, false), all(3, true);

    // A full-screen ad over the offer holds the intro and the reveal still.
    Time::timeScale(0);
    // With the time scale at 0, these seconds do not move the 1.2 s intro. After the scale returns
    // to 1, 1.1 s is still too early and 1.1 + 0.15 = 1.25 s is enough. An intro on real time
    // would have been over before the first check.
    Open();
    RunFor(3);
    EXPECT_FALSE(p.reward->isActivate());
    EXPECT_EQ(playing(), none);
    Time::timeScale(1);
    RunFor(1.1);
    EXPECT_FALSE(p.reward->isActivate()) << "the 1.2 s intro counts game time only";
    RunFor(0.15);
    ASSERT_TRUE(p.reward->isActivate());
    Press(Card(1));
    EXPECT_EQ(playing(), all);
    // The wait after the pick is frozen in the same way: 5 s would bring up both the videos and
    // the close button if they ran on real time. Once time runs, 1.05 s brings the videos and 1.05
    // + 2 = 3.05 s the close button.
    Time::timeScale(0);
    RunFor(5);
    EXPECT_FALSE(Shown(p.reward->objVideo));
    EXPECT_FALSE(Shown(p.reward->Hide));
    Time::timeScale(1);
    RunFor(1.05);
    EXPECT_TRUE(Shown(p.reward->objVideo));
    EXPECT_FALSE(Shown(p.reward->Hide));
    RunFor(2);
    EXPECT_TRUE(Shown(p.reward->Hide));

    // The next showing starts quiet and bursts again on its pick.
    Close();
    Open();
    EXPECT_EQ(playing(), none);
    RunFor(1.0);
    Press(Card(2));
    EXPECT_EQ(playing(), all);
    // Two plays means one burst for the first pick and one for the second. An effect that also
    // started with the showing would have a higher count.
    for (auto& fx : p.reward->particles) EXPECT_EQ(fx->plays(), 2);
}

// ---- completion, fail and pause ----

TEST(CompletionRewardTest, FormulaParts) {
    // The reward starts at 500 and the step grows by 100 per level: +100, +200, +300. For these
    // values that equals 500 + 50 * n * (n - 1), for example 500 + 50 * 4 * 3 = 1100 for level 4.
    EXPECT_EQ(CompletionReward::Complete(1), 500);
    EXPECT_EQ(CompletionReward::Complete(2), 600);
    EXPECT_EQ(CompletionReward::Complete(3), 800);
    EXPECT_EQ(CompletionReward::Complete(4), 1100);
    struct Case {
        float bonus;
        int complete;
        int expect;
    };
    // The bonus is a percentage of the completion reward, and exact halves go to the even
    // neighbour: 2.5% of 500 is 12.5 and gives 12, 2.25% of 600 is 13.5 and gives 14, 1.5% of 500
    // is 7.5 and gives 8. Rounding halves up would fail the first case, cutting off the fraction
    // the next two.
    for (auto c : {Case{2.5f, 500, 12}, Case{2.25f, 600, 14}, Case{1.5f, 500, 8}, Case{0, 500, 0},
                   Case{15, 800, 120}})
        EXPECT_EQ(CompletionReward::VehicleBonus(c.bonus, c.complete), c.expect)
            << c.bonus << " of " << c.complete;
    // Health pays its fraction of half the completion reward, cut down to a whole number: 0.333 *
    // 300 is 99.9 and gives 99. Health below zero pays nothing instead of taking coins away.
    EXPECT_EQ(CompletionReward::HealthCoins(1.0f, 500), 250);
    EXPECT_EQ(CompletionReward::HealthCoins(0.333f, 600), 99);
    EXPECT_EQ(CompletionReward::HealthCoins(-0.5f, 600), 0);
    EXPECT_EQ(CompletionReward::CrusherCoins(5), 100);
    EXPECT_EQ(CompletionReward::CrusherCoins(2.5f), 50);
}

TEST_F(ScreensTest, FirstCompletionCreditsOffersTheGiftThenTriples) {
    EnterLevelScene();
    GameDefault::LevelSelection(1);  // the finish advanced it to the completed level's number
    GameDefault::hpVehicleFinish = 1;
    GameDefault::Coins(100);
    auto p = FindPersistentUI();
    GameStateManager::Complete({});
    // The parts are on screen at 2.45 s while the total and the balance still wait; both have
    // changed by 2.55 s. The sum is 500 + 0 + 250 + 0 = 750, and with the 100 coins set above the
    // balance becomes 850.
    RunFor(2.45);
    EXPECT_EQ(screens.complete->completeCoinTxt->text, "500");
    EXPECT_EQ(screens.complete->vehicleBonusCoinTxt->text, "0");
    EXPECT_EQ(screens.complete->HpCoinsTxt->text, "250");
    EXPECT_EQ(screens.complete->crusherCoinsTxt->text, "0");
    EXPECT_EQ(screens.complete->totalCoinTxt->text, "0");
    EXPECT_EQ(GameDefault::Coins(), 100);
    RunFor(0.1);
    EXPECT_EQ(screens.complete->totalCoinTxt->text, "750");
    EXPECT_EQ(GameDefault::Coins(), 850);
    EXPECT_EQ(screens.coins->coinsTxt->text, "850");
    // By 2.7 s the first completion has been marked and the gift is up, with the triple offer
    // still hidden. That offer appears within the next second, and its 2250 is 3 * 750.
    RunFor(0.15);
    EXPECT_EQ(GameDefault::RewardVehicleComplete(), 1);
    EXPECT_NE(p.rewardAnim->status(), UIAnimStatus::IsHide) << "the gift comes first";
    EXPECT_EQ(screens.tripleAnim->status(), UIAnimStatus::IsHide);
    RunFor(1.0);
    EXPECT_NE(screens.tripleAnim->status(), UIAnimStatus::IsHide);
    RunFor(0.3);
    EXPECT_EQ(screens.complete->x3CoinTxt->text, "2250");

    videoSucceeds = false;
    Press(screens.complete->btnX3);
    EXPECT_EQ(GameDefault::Coins(), 850);
    videoSucceeds = true;
    Press(screens.complete->btnX3);
    EXPECT_EQ(videos.back(), "VideoX3Complete");
    // The 750 is already in the balance, so the video adds the missing two thirds, 2 * 750 = 1500,
    // and the balance becomes 2350. The button is gone after the claim, as a second one would pay
    // again.
    EXPECT_EQ(GameDefault::Coins(), 850 + 1500);
    EXPECT_EQ(screens.complete->totalCoinTxt->text, "2250");
    EXPECT_FALSE(Shown(screens.complete->btnX3));

    Press(screens.complete->btnNext);
    RunFor(1.3);
    EXPECT_EQ(sessionCalls, (std::vector<std::string>{"NextLevel"}));
}

TEST_F(ScreensTest, LaterCompletionsSkipTheGiftAndCountTheUpgrades) {
    // Marks the first completion as done, so the gift is skipped and the triple offer is already
    // up at 3.05 s.
    GameDefault::RewardVehicleComplete(1);
    GameDefault::SetVehicleOpen(6);
    GameDefault::SelectVehicle(6);  // Party Van: bonus 20% at stock
    GameDefault::SetCrusherUp(0);   // Jaw Breaker level 1: bonus 5
    EnterLevelScene();
    GameDefault::LevelSelection(3);
    GameDefault::hpVehicleFinish = 0.5f;
    GameStateManager::Complete({});
    RunFor(3.05);
    // 800 + 160 + 200 + 100
    EXPECT_EQ(screens.complete->totalCoinTxt->text, "1260");
    EXPECT_EQ(GameDefault::Coins(), 1260);
    EXPECT_NE(screens.tripleAnim->status(), UIAnimStatus::IsHide);
    EXPECT_EQ(FindPersistentUI().rewardAnim->status(), UIAnimStatus::IsHide);
    Press(screens.complete->btnHome);
    RunFor(1.3);
    EXPECT_EQ(sessionCalls, (std::vector<std::string>{"MainMenu"}));
}

TEST_F(ScreensTest, FailScreenShowsWhatTheLevelWouldPay) {
    EnterLevelScene();
    GameDefault::LevelSelection(2);
    GameStateManager::GameOver({});
    RunFor(0.3);
    EXPECT_EQ(screens.fail->completeCoinTxt->text, "200");
    Press(screens.fail->btnRestart);
    RunFor(1.3);
    EXPECT_EQ(sessionCalls, (std::vector<std::string>{"Restart"}));
    EXPECT_EQ(GameDefault::Coins(), 0) << "nothing is credited";
}

TEST_F(ScreensTest, PauseScreenResumesRestartsAndLeaves) {
    EnterLevelScene();
    GameStateManager::Play({});
    GameStateManager::Pause();
    Time::timeScale(0);  // what the session's pause does
    RunFor(0.3);
    ASSERT_EQ(screens.pauseAnim->status(), UIAnimStatus::IsShow) << "shown in real time";
    Press(screens.pause->btnResume);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    RunFor(0.3);
    EXPECT_EQ(screens.pauseAnim->status(), UIAnimStatus::IsHide);

    GameStateManager::Pause();
    RunFor(0.3);
    Press(screens.pause->btnRestart);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Restart);
    RunFor(1.3);
    EXPECT_EQ(sessionCalls, (std::vector<std::string>{"Restart"}));

    GameStateManager::Pause();
    RunFor(0.3);
    // Time is frozen again once the screen is up. Leaving must set the scale back to 1 at the
    // press, so the check comes before the wait.
    Time::timeScale(0);
    Press(screens.pause->btnHome);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    RunFor(1.3);
    EXPECT_EQ(sessionCalls.back(), "PauseToMainMenu");
}

TEST_F(ScreensTest, CoinWidgetFollowsTheBalanceAndSellsCoinsForAVideo) {
    ASSERT_NE(ui.coins, nullptr);
    EXPECT_EQ(ui.coins->coinsTxt->text, "0");
    // No frame runs between the change and the check: setting the balance must update the label at
    // once. The video then adds 1000, and 40 + 1000 = 1040.
    GameDefault::Coins(40);
    EXPECT_EQ(ui.coins->coinsTxt->text, "40");
    Press(ui.coins->btnAddCoin);
    EXPECT_EQ(videos.back(), "CoinPlusBtn");
    EXPECT_EQ(GameDefault::Coins(), 1040);
    EXPECT_EQ(ui.coins->coinsTxt->text, "1040");
}

// ---- small screens ----

TEST_F(ScreensTest, LanguagePopupOpensOnTheFirstRunOnly) {
    EXPECT_NE(ui.languageAnim->status(), UIAnimStatus::IsHide);
    // The key is already written while the popup is opening, before a language is chosen, so
    // leaving the game with the popup open still uses up the first run.
    EXPECT_EQ(PlayerPrefs::GetInt(ShowLocallizationFirstTime::kPrefKey), 1);
    RunFor(0.3);
    auto* french = ui.language->buttons.at(1).get();
    ASSERT_EQ(french->language, ELanguage::French);
    Press(french->btn);
    EXPECT_EQ(Localization::CurrentLanguage(), "French");
    EXPECT_EQ(french->tickIcon->sprite, french->tickOn);
    EXPECT_EQ(ui.language->buttons[0]->tickIcon->sprite, french->tickOff);
    Press(ui.language->btnClose);
    RunFor(0.3);
    EXPECT_EQ(ui.languageAnim->status(), UIAnimStatus::IsHide);

    // The saved preferences survive the restart, which keeps the popup closed and the language
    // French. An unknown name is refused with false and the current language stays.
    Restart();
    EXPECT_EQ(ui.languageAnim->status(), UIAnimStatus::IsHide);
    EXPECT_EQ(Localization::CurrentLanguage(), "French");
    EXPECT_FALSE(Localization::CurrentLanguage("Klingon"));
    EXPECT_EQ(Localization::CurrentLanguage(), "French");
}

TEST_F(ScreensTest, StorePagesOpenOnlyWebAddresses) {
    ASSERT_FALSE(Settings::Load({}).has_value());
    ui.menu->Rate();
    EXPECT_TRUE(log.Contains(
        "[Application] OpenURL https://wreckyard.example/store/app?id=com.wreckyard.game"));
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    ui.menu->MoreGames("anyone");
    for (const char* bad : {"file:///etc/passwd", "https://wreckyard.example/a b; rm -rf ~", ""}) {
        Settings::Set("store.developer_url", bad);
        ui.menu->MoreGames("anyone");
    }
    // The opener holds a reference to the local list, and the settings are shared beyond this
    // test, so both are reset before the test ends.
    Application::SetUrlOpener(nullptr);
    Settings::Clear();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://wreckyard.example/store/developer"}));
    EXPECT_EQ(log.Count("[Application] not a web address, not opened: \"file:///etc/passwd\""), 1u);
}

TEST_F(ScreensTest, SettingsTogglesPersistTheVolumes) {
    Press(ui.btnSettings);
    RunFor(0.3);
    ASSERT_EQ(ui.settingsAnim->status(), UIAnimStatus::IsShow);
    EXPECT_TRUE(ui.soundToggle->isOn());
    EXPECT_TRUE(ui.musicToggle->isOn());
    ASSERT_TRUE(ui.musicToggle->Click());
    ASSERT_TRUE(ui.soundToggle->Click());
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
    Restart();
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
    EXPECT_FALSE(ui.soundToggle->isOn());
    EXPECT_FALSE(ui.musicToggle->isOn());
    // A second menu visit in the same run hands its toggle to the surviving music.
    LoadMenu();
    Press(ui.btnSettings);
    RunFor(0.3);
    ASSERT_TRUE(ui.musicToggle->Click());
    // Music switched on means 0.75, not full volume.
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.75f);
}

TEST_F(ScreensTest, LoadingScreenRotatesBackgroundsAndFillsBeforeItsAction) {
    auto* loading = UILoading::instance.get();
    ASSERT_NE(loading, nullptr);
    std::vector<std::string> backgrounds;
    int ran = 0;
    for (int i = 0; i < 4; ++i) {
        // The show takes 0.2 s and the fill 1 s, so the action runs at about 1.2 s: not yet at
        // 0.2, done at 1.25. Earlier rounds ran their action once each, so the count is i before
        // the fill ends and i + 1 after it. There are three backgrounds, so the fourth round is
        // back at the first.
        UILoading::Show([&] { ++ran; }, 1, "");
        backgrounds.push_back(loading->imageBackground->sprite);
        const std::string tip = loading->status->text;
        RunFor(0.2);
        EXPECT_EQ(ran, i) << "the action waits for the bar";
        EXPECT_NE(
            std::find(loading->tipTricks.begin(), loading->tipTricks.end(), loading->status->text),
            loading->tipTricks.end());
        RunFor(1.05);
        EXPECT_EQ(ran, i + 1);
        UILoading::Hide();
        RunFor(0.3);
        EXPECT_FALSE(UILoading::IsShown());
    }
    EXPECT_EQ(backgrounds, (std::vector<std::string>{"ui/loading_0", "ui/loading_1", "ui/loading_2",
                                                     "ui/loading_0"}));
    UILoading::Show([&] { ++ran; }, 1, "Saving");
    RunFor(1.3);
    EXPECT_EQ(loading->status->text, "Saving");
}

TEST_F(ScreensTest, LoadingShownWhileItIsStillMovingRunsTheLastAction) {
    std::vector<std::string> ran;
    UILoading::Show([&] { ran.push_back("first"); }, 1, "");
    RunFor(0.1);  // still fading in
    // The new call replaces the waiting action, so the first one is dropped and does not run
    // later. A call during the fade-out has to turn the screen round: the interrupted hide must
    // not take it down, and the third action still runs.
    UILoading::Show([&] { ran.push_back("second"); }, 1, "");
    RunFor(1.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    UILoading::Hide();
    RunFor(0.1);  // fading out
    UILoading::Show([&] { ran.push_back("third"); }, 1, "");
    RunFor(1.6);
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "third"}));
    EXPECT_TRUE(UILoading::IsShown());
}

TEST_F(ScreensTest, LoadingShownAgainWhileUpPlaysTheShowThenFillsForTheNewAction) {
    auto* loading = UILoading::instance.get();
    std::vector<std::string> ran;
    UILoading::Show([&] { ran.push_back("first"); }, 1, "");
    RunFor(0.5);  // up and filling
    ASSERT_EQ(loading->anim->status(), UIAnimStatus::IsShow);
    UILoading::Show([&] { ran.push_back("second"); }, 1, "");
    EXPECT_EQ(loading->anim->status(), UIAnimStatus::IsShowing);
    EXPECT_EQ(loading->imageBackground->sprite, "ui/loading_1");
    EXPECT_FLOAT_EQ(loading->imageFill->fillAmount, 0);
    // The fill has to begin again from zero. Had it gone on from the 0.3 s already filled, the
    // action would have run after about 0.7 s and the list would not be empty at 1.1 s. A fresh
    // run ends at 1.2 s, between the two checks.
    RunFor(1.1);  // the show's 0.2 s, then most of the 1 s fill
    EXPECT_TRUE(ran.empty());
    RunFor(0.2);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(UILoading::IsShown());
}

TEST_F(ScreensTest, TenTapsOnTheVersionLabelTurnTheDebugModeOnAndShowTheAdTests) {
    GameObject::Create("DebugMode")->AddComponent<DebugMode>();
    RunFrames(1);
    // The label on the garage and the one in the settings count toward the same switch.
    std::vector<VersionInfo*> labels = FindObjectsOfType<VersionInfo>(true);
    ASSERT_EQ(labels.size(), 2u);
    auto* garageLabel = ui.garage->gameObject().GetComponentInChildren<VersionInfo>(true);
    auto* settingsLabel = ui.settings->gameObject().GetComponentInChildren<VersionInfo>(true);
    ASSERT_NE(garageLabel, nullptr);
    ASSERT_NE(settingsLabel, nullptr);
    EXPECT_EQ(garageLabel->version->text, VersionInfo::Label());
    auto* panelAt = ui.garage->transform().parent()->Find("AdsDebugPanel");
    ASSERT_NE(panelAt, nullptr);
    auto* panel = &panelAt->gameObject();
    EXPECT_FALSE(panel->activeSelf());

    for (int i = 0; i < 9; ++i) Press(garageLabel->button);
    EXPECT_FALSE(DebugMode::IsOn());
    Press(ui.btnSettings);
    RunFor(0.5);
    Press(settingsLabel->button);
    EXPECT_TRUE(DebugMode::IsOn());
    EXPECT_TRUE(panel->activeSelf());
    // Its button opens the test switches, which start from the hooks' state.
    auto* tests = panelAt->Find("Panel");
    ASSERT_NE(tests, nullptr);
    EXPECT_FALSE(tests->gameObject().activeSelf());
    Press(panelAt->Find("Open")->gameObject().GetComponent<Button>());
    EXPECT_TRUE(tests->gameObject().activeSelf());
    EXPECT_NE(tests->Find("AdUseBackup")->gameObject().GetComponent<AdsManagerUI>(), nullptr);
    // While the mode is on, a single tap is enough to switch it off and hide the panel; the count
    // of ten applies to switching it on.
    Press(settingsLabel->button);  // the eleventh tap
    EXPECT_FALSE(DebugMode::IsOn());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ScreensTest, DashboardSwitchShowsThenHides) {
    auto* go = GameObject::Create("Hud");
    auto* h = go->AddComponent<HideUIControler>();
    std::vector<int> modes;
    h->dashboardDisplay = [&](int m) { modes.push_back(m); };
    h->HideUI();
    // The same call gives 0 the first time and 3 the second, so the object has to remember its
    // state between calls.
    h->HideUI();
    EXPECT_EQ(modes, (std::vector<int>{0, 3}));
}

}  // namespace
}  // namespace wy
