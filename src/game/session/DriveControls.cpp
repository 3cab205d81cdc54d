/*
 * Merges touch, keyboard and pad into one VehicleInput each frame and sends it to GameManager's
 * current player. PlayerInput does the merging; Update chooses between its result and the held
 * `input`, never mixing the two.
 */
#include "game/session/DriveControls.h"

#include <algorithm>

#include "game/session/GameManager.h"
#include "platform/Input.h"

namespace wy {

namespace {
bool Held(const Ref<Selectable>& s) {
    return s && s->isPressed();
}
}  // namespace

VehicleInput DriveControls::PlayerInput() const {
    VehicleInput in;
    if (Input::NothingHeld()) {
        // No key and no pad: what the full reading below gives with every one of them released.
        in.throttle = Held(gas) ? 1.0f : 0.0f;
        in.brake = Held(brake) ? 1.0f : 0.0f;
        if (Held(left)) in.steer -= 1;
        if (Held(right)) in.steer += 1;
        in.boost = Held(boost);
        return in;
    }
    const bool up = Input::GetKey(KeyCode::UpArrow) || Input::GetKey(KeyCode::W);
    const bool down = Input::GetKey(KeyCode::DownArrow) || Input::GetKey(KeyCode::S);
    const bool leftKey = Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A);
    const bool rightKey = Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D);
    // The strongest source wins: a trigger at 0.4 with the W key down gives 1.
    in.throttle = std::max({up || Held(gas) ? 1.0f : 0.0f, Input::GetAxis(PadAxis::RightTrigger),
                            Input::GetButton(PadButton::South) ? 1.0f : 0.0f});
    in.brake = std::max({down || Held(brake) ? 1.0f : 0.0f, Input::GetAxis(PadAxis::LeftTrigger),
                         Input::GetButton(PadButton::West) ? 1.0f : 0.0f});
    // The stick gives the base value, the D-pad replaces it, and keys or touch add to it. Stick
    // 0.3 with the left key gives -0.7; stick 0.6 with the right key gives 1.6, clamped to 1.
    float steer = Input::GetAxis(PadAxis::LeftX);
    if (Input::GetButton(PadButton::DPadLeft)) steer = -1;
    if (Input::GetButton(PadButton::DPadRight)) steer = 1;
    if (leftKey || Held(left)) steer -= 1;
    if (rightKey || Held(right)) steer += 1;
    in.steer = std::clamp(steer, -1.0f, 1.0f);
    in.boost = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift) ||
               Input::GetButton(PadButton::RightShoulder) || Held(boost);
    in.handbrake = Input::GetKey(KeyCode::Space) || Input::GetButton(PadButton::LeftShoulder);
    return in;
}

void DriveControls::Update() {
    if (Input::GetKeyDown(KeyCode::R) || Input::GetButtonDown(PadButton::North))
        if (auto* b = flip.get()) b->Click();
    // The player is looked up each frame, since a repair replaces the vehicle object.
    auto* gm = GameManager::Instance.get();
    if (!gm || !gm->player) return;
    const VehicleInput player = PlayerInput();
    const bool touched = player.throttle > 0 || player.brake > 0 || player.steer != 0 ||
                         player.boost || player.handbrake;
    // Sent even when nothing is touched, so that after a release the vehicle gets `input` and does
    // not keep the last value held.
    VehicleBridge::SetInput(*gm->player, touched ? player : input);
}

void DriveControls::OnDisable() {
    // hidden controls let go of the pedals
    input = {};
    auto* gm = GameManager::Instance.get();
    if (gm && gm->player) VehicleBridge::SetInput(*gm->player, input);
}

}  // namespace wy
