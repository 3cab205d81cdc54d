#pragma once
// The menu scene "MainMenu" and the interface that outlives scenes (loading screen, gift offer,
// music, the listening point and the UI camera).

#include "platform/SceneManager.h"

namespace wy {

class MainMenu;
class UIMenuControler;
class LevelSelectionController;
class UISettingControler;
class PopupSelectLanguageController;
class UICoinsController;
class UIInstance;
class UILoading;
class UIRewardCarControler;
class UIAnim;
class Button;
class Toggle;

constexpr int kMainMenuSceneIndex = 1;

void BuildMainMenu(const Scene& scene);
// Registers "MainMenu" unless it already is.
void RegisterMainMenuScene();
// Creates the interface that survives scene loads, once.
void EnsurePersistentUI();
// Checks that the menu's screen assets hold every element the screens bind; throws
// UIAssetError naming the file and the element.
void CheckMenuScreenAssets();

// What the bot and tests reach in a built menu; null where missing.
struct MenuUI {
    MainMenu* menu = nullptr;
    UIMenuControler* garage = nullptr;
    UIAnim* garageAnim = nullptr;
    LevelSelectionController* levels = nullptr;
    UIAnim* levelsAnim = nullptr;
    UISettingControler* settings = nullptr;
    UIAnim* settingsAnim = nullptr;
    PopupSelectLanguageController* language = nullptr;
    UIAnim* languageAnim = nullptr;
    UICoinsController* coins = nullptr;
    Button* btnSettings = nullptr;
    Button* btnPrevious = nullptr;
    Button* btnNext = nullptr;
    Toggle* soundToggle = nullptr;
    Toggle* musicToggle = nullptr;
};
MenuUI FindMenuUI();

struct PersistentUI {
    UIInstance* instance = nullptr;
    UILoading* loading = nullptr;
    UIRewardCarControler* reward = nullptr;
    UIAnim* rewardAnim = nullptr;
};
PersistentUI FindPersistentUI();

}  // namespace wy
