#pragma once
// Cameras of the vehicle package: the chase camera that follows the driven vehicle, and the
// showroom camera of the menu that circles the vehicle on show.

#include "platform/GameObject.h"
#include "platform/physics/FollowCamera.h"
#include "platform/physics/Vehicle.h"

namespace wy {

class VehicleCamera : public Component {
  public:
    enum class Mode { Chase = 0, Far = 1, Overhead = 2 };
    Ref<VehicleController> target;  // the active player vehicle when unset
    FollowCameraSettings settings;
    Mode mode = Mode::Chase;

    // Cycles chase, far and overhead views.
    void ChangeCamera();
    // Jumps straight behind the target on the next frame.
    void Snap() { state_.placed = false; }
    void LateUpdate() override;

  private:
    FollowCameraState state_;
};

class ShowroomCamera : public Component {
  public:
    Vector3 pivot;  // what it looks at
    float distance = 6.5f;
    float height = 1.8f;
    float orbitSpeed = 12;  // degrees per second of real time
    bool selectionMode() const { return selectionMode_; }
    void SetSelectionMode(bool on) { selectionMode_ = on; }
    void LateUpdate() override;

  private:
    bool selectionMode_ = false;
    float angle_ = 0;
};

}  // namespace wy
