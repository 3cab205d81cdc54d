#pragma once
// The on-screen driving controls: pedals, steering and boost as the finger holds them; every
// frame they go to the current player vehicle.
#include "game/session/VehicleBridge.h"
#include "platform/GameObject.h"

namespace wy {

class DriveControls : public Component {
  public:
    VehicleInput input;
    void Update() override;
    void OnDisable() override;
};

}  // namespace wy
