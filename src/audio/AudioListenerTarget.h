#pragma once
// Moves the listening point: beside the music in the menu, behind the camera while driving.

#include "core/GameState.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class AudioListenerTarget : public Component {
  public:
    Vector3 positionInMainCamera{0, 3, 3};
    void Awake() override;
    void LateUpdate() override;

  private:
    void OnStateChanged(GameState current, GameState last, const StateData& data);
    // While driving the point follows the camera instead of becoming its child, so that it
    // is not destroyed with the level scene's camera.
    Ref<Camera> follow_;
    Connection stateChanged_;
};

}  // namespace wy
