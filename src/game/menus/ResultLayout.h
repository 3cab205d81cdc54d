#pragma once
// The level scene's overlay screens laid out in its canvas, and the bindings that show them:
// the completion screen on Complete, the pause screen on Pause (hidden again on Play), the
// fail screen on GameOver.

#include "core/GameState.h"
#include "game/menus/ResultScreens.h"
#include "platform/GameObject.h"
#include "platform/UIAsset.h"
#include "ui/UIAnim.h"

namespace wy {

class ResultScreensBinding : public Component {
  public:
    LevelSessionCalls calls;
    Ref<UIAnim> complete;
    Ref<UIAnim> fail;
    Ref<UIAnim> pause;
    void Awake() override;

  private:
    void OnStateChanged(GameState current, GameState last, const StateData& data);
    Connection stateChanged_;
};

struct ResultScreenParts {
    ResultScreensBinding* binding = nullptr;
    UILevelCompleteController* complete = nullptr;
    UIAnim* completeAnim = nullptr;
    UIAnim* tripleAnim = nullptr;
    UILevelFailController* fail = nullptr;
    UIAnim* failAnim = nullptr;
    UILevelPauseController* pause = nullptr;
    UIAnim* pauseAnim = nullptr;
    Toggle* soundToggle = nullptr;  // on the pause screen
    Toggle* musicToggle = nullptr;
    UICoinsController* coins = nullptr;
};

// Builds the screens under `canvas` from their assets; the caller fills binding->calls.
// Throws UIAssetError when an asset does not fit.
ResultScreenParts BuildResultScreens(Transform& canvas);
// Checks that the screens' assets hold every element the screens bind; throws UIAssetError.
void CheckResultScreenAssets();
// The coin balance widget's elements, bound the same way wherever it is placed.
UICoinsController* BindCoinBalance(const UIView& widget);
// The screens of the current level scene; all null outside it.
ResultScreenParts FindResultScreens();

}  // namespace wy
