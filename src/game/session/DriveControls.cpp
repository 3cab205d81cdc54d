#include "game/session/DriveControls.h"

#include "game/session/GameManager.h"

namespace wy {

void DriveControls::Update() {
    auto* gm = GameManager::Instance;
    if (!gm || !gm->player) return;
    VehicleBridge::SetInput(*gm->player, input);
}

void DriveControls::OnDisable() {
    // hidden controls let go of the pedals
    input = {};
    auto* gm = GameManager::Instance;
    if (gm && gm->player) VehicleBridge::SetInput(*gm->player, input);
}

}  // namespace wy
