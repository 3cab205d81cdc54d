#pragma once
// The driving controls: the on-screen pedals and steering a finger holds, the keyboard (arrows
// or WASD, space for the handbrake, shift for boost, R to right the vehicle) and game pads
// (triggers or the face buttons for the pedals, the left stick to steer, the shoulders for the
// handbrake and boost, the top face button to right the vehicle). Every frame the player's
// input goes to the current player vehicle; while the player touches nothing, `input` does
// (what the bot and tests hold).
#include "game/session/VehicleBridge.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class DriveControls : public Component {
  public:
    VehicleInput input;
    Ref<Selectable> gas, brake, left, right, boost;
    Ref<Button> flip;

    // What the player holds now: pedals, keys and pads together.
    VehicleInput PlayerInput() const;
    void Update() override;
    void OnDisable() override;
};

}  // namespace wy
