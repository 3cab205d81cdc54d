/*
 * Builds the level buttons once, refreshes their lock state each time the list is enabled, and
 * starts a level when an unlocked button is clicked. The list controller creates the buttons and
 * numbers them from 1, while each button stores a zero-based index. A click saves that index
 * through GameDefault, hides the menus, and leaves the start of play to the loading screen's
 * callback.
 */
#include "game/menus/LevelSelection.h"

#include "audio/SoundManager.h"
#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "game/menus/Garage.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MenuServices.h"
#include "game/menus/SmallScreens.h"

namespace wy {

void LevelButtonController::Awake() {
    if (!btn) btn = GetComponent<Button>();
}

// Takes a level number counted from 1 and compares it zero-based. With LevelOpen() at 4, levels 1
// to 5 are unlocked and level 6 is locked, since 6 - 1 is greater than 4.
void LevelButtonController::Init(int levelID) {
    isUnlocked_ = GameDefault::LevelOpen() >= levelID - 1;
    IntLevel_ = levelID - 1;
    if (levelTxt) {
        levelTxt->SetKey("levels.level", {std::to_string(levelID)});
        levelTxt->color = isUnlocked_ ? Color::white() : Color::black();
    }
    if (iconO) iconO->SetActive(!isUnlocked_);
    if (bgImage) bgImage->sprite = isUnlocked_ ? spriteUnLock : spriteLock;
    // The modulo reuses icons when levels outnumber them: with 3 icons, level 3 takes index 0 and
    // level 4 index 1. The empty check also prevents a division by zero.
    if (iconImage && !iconLevel.empty())
        iconImage->sprite = iconLevel[levelID % static_cast<int>(iconLevel.size())];
    // Init runs again on every refresh, so connect only once; otherwise one click would fire the
    // handler several times.
    if (!click_ && btn) click_ = btn->onClick.Add(this, &LevelButtonController::OnClick);
}

void LevelButtonController::OnClick() {
    SoundManager::PlayButonClick();
    if (!isUnlocked_) return;
    if (GameDefault::InterStart == 1)
        MenuServices::Get().ShowInterstitial([](bool) {}, "ShowInterStart", "default", false);
    // The choice must be stored before loading begins, because the callback passes no level to
    // Play.
    GameDefault::LevelSelection(IntLevel_);
    if (auto* ui = UIInstance::instance.get()) {
        if (ui->MainMenuUI) ui->MainMenuUI->Hide();
        if (ui->selectLevelUI) ui->selectLevelUI->Hide();
    }
    UILoading::Show(
        [] {
            // Looked up when the callback runs, not captured, so a menu that has gone by then is
            // skipped.
            if (auto* m = MainMenu::Intances.get()) m->Play();
        },
        1, "");
}

void LevelSelectionController::Awake() {
    if (!UIAnim_) UIAnim_ = GetComponent<UIAnim>();
}

void LevelSelectionController::Start() {
    Build();
}

void LevelSelectionController::Build() {
    // Both Start and OnEnable call this; whichever comes first does the work.
    if (built_) return;
    built_ = true;
    auto* g = GarvoData::Instances.get();
    if (!g || !levelButton || !levelsPanel) return;
    for (int i = 0; i < g->totalLevel; ++i) {
        auto* go = Instantiate(levelButton, &levelsPanel->transform());
        go->name = "Level" + std::to_string(i + 1);  // a path of its own for each level
        auto* b = go->GetComponent<LevelButtonController>();
        if (!b) b = go->AddComponent<LevelButtonController>();
        levelButtons.emplace_back(b);
    }
    Refresh();
}

void LevelSelectionController::Refresh() {
    for (size_t i = 0; i < levelButtons.size(); ++i)
        if (levelButtons[i]) levelButtons[i]->Init(static_cast<int>(i) + 1);
}

void LevelSelectionController::OnEnable() {
    Build();
    // Buttons outlive a single showing, so locks are recomputed here to reflect levels opened
    // since.
    Refresh();
    if (btnBack) back_ = btnBack->onClick.Add(this, &LevelSelectionController::ListenerBack);
}

void LevelSelectionController::OnDisable() {
    back_.Disconnect();
}

void LevelSelectionController::Show() {
    if (UIAnim_) UIAnim_->Show();
}

void LevelSelectionController::Hide() {
    if (UIAnim_) UIAnim_->Hide();
}

void LevelSelectionController::ListenerBack() {
    SoundManager::PlayButonClick();
    if (auto* g = UIMenuControler::Instance.get()) g->isBackSelect = true;
    Hide();
    if (auto* ui = UIInstance::instance.get(); ui && ui->MainMenuUI) ui->MainMenuUI->Show();
}

}  // namespace wy
