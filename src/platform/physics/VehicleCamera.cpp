/*
 * Poses two cameras in LateUpdate: one follows a vehicle through FollowCameraStep, with state_
 * carried from frame to frame, and the other circles a pivot point.
 */
#include "platform/physics/VehicleCamera.h"

#include "platform/Time.h"

namespace wy {

void VehicleCamera::ChangeCamera() {
    mode = static_cast<Mode>((static_cast<int>(mode) + 1) % 3);
}

void VehicleCamera::LateUpdate() {
    VehicleController* v = target.get();
    if (!v) v = VehicleController::ActivePlayer();
    if (!v) return;
    // Works on a copy, so the mode's scaling does not build up in settings frame after frame.
    FollowCameraSettings s = settings;
    if (mode == Mode::Far) {
        s.distance *= 1.7f;
        s.height *= 1.6f;
    } else if (mode == Mode::Overhead) {
        s.distance = 4;
        s.height = 18;
    }
    const Transform& t = v->transform();
    FollowCameraStep(state_, {t.position(), t.rotation()}, s, Time::deltaTime());
    transform().SetPositionAndRotation(state_.pose.position, state_.pose.rotation);
}

void ShowroomCamera::LateUpdate() {
    if (!selectionMode_) return;
    // Unscaled time keeps the orbit turning at its own pace whatever the time scale.
    angle_ += orbitSpeed * Time::unscaledDeltaTime();
    Vector3 offset = Quaternion::AngleAxis(angle_, Vector3::up()) * Vector3{0, 0, -distance};
    Vector3 pos = pivot + offset + Vector3::up() * height;
    transform().SetPositionAndRotation(pos, Quaternion::LookRotation(pivot - pos));
}

}  // namespace wy
