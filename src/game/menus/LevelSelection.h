/*
 * Declares the button and the list that owns it: the list spawns buttons from a prefab and passes
 * each its level number, and the button then handles its own click.
 */
#pragma once
// The level list: one button per level, locked past the highest opened one.

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/UI.h"
#include "ui/UIAnim.h"

namespace wy {

class LevelButtonController : public Component {
  public:
    Ref<Text> levelTxt;
    Ref<Image> bgImage;
    Ref<Image> iconImage;
    Ref<GameObject> iconO;
    Ref<Button> btn;
    std::string spriteLock = "ui/level_locked";
    std::string spriteUnLock = "ui/level_open";
    std::vector<std::string> iconLevel;
    void Init(int levelID);
    bool isUnlocked() const { return isUnlocked_; }
    int IntLevel() const { return IntLevel_; }
    void Awake() override;

  private:
    void OnClick();
    bool isUnlocked_ = false;
    // Zero-based, one less than the number shown on the label.
    int IntLevel_ = 0;
    // Tested before connecting, so repeated Init calls leave one handler.
    Connection click_;
};

class LevelSelectionController : public Component {
  public:
    Prefab levelButton;
    Ref<GameObject> levelsPanel;
    Ref<UIAnim> UIAnim_;
    Ref<Button> btnBack;
    // Kept in level order: the entry at index i is initialised as level i + 1.
    std::vector<Ref<LevelButtonController>> levelButtons;
    void Show();
    void Hide();
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Build();
    void Refresh();
    void ListenerBack();
    bool built_ = false;
    Connection back_;
};

}  // namespace wy
