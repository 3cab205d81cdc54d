#pragma once
// The level scene's overlay screens laid out in its canvas, and the bindings that show them:
// the completion screen on Complete, the pause screen on Pause (hidden again on Play), the
// fail screen on GameOver.

#include "core/GameState.h"
#include "game/menus/ResultScreens.h"
#include "platform/GameObject.h"
#include "ui/UIAnim.h"

namespace wy {

class ResultScreensBinding : public Component {
  public:
    LevelSessionCalls calls;
    Ref<UIAnim> complete;
    Ref<UIAnim> fail;
    Ref<UIAnim> pause;
    void Awake() override;
    void OnDestroy() override;

  private:
    void OnStateChanged(GameState current, GameState last, const StateData& data);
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

// Builds the screens under `canvas`; the caller fills binding->calls.
ResultScreenParts BuildResultScreens(Transform& canvas);
// The screens of the current level scene; all null outside it.
ResultScreenParts FindResultScreens();

}  // namespace wy
