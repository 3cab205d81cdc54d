#include "game/session/SpeedvehicleShow.h"

#include <cmath>

#include "game/session/VehicleBridge.h"
#include "game/session/VehicleSpawner.h"
#include "platform/Format.h"

namespace wy {

namespace {
// True when two speeds read the same in whole km/h: both well inside one rounding step, on the
// same side of zero, so no rounding rule can tell them apart.
bool SameWholeNumber(float a, float b) {
    auto clear = [](float v) { return std::fabs(v - std::floor(v) - 0.5f) > 1e-3f; };
    return std::floor(a + 0.5f) == std::floor(b + 0.5f) && (a < 0) == (b < 0) && clear(a) &&
           clear(b);
}
}  // namespace

bool SpeedvehicleShow::ShowsAlready(float speed, float top) const {
    if (!shown_ || speedTxt->key() != "hud.speed") return false;
    if (speed > top) return capped_ && top == shownTop_;
    return !capped_ && SameWholeNumber(speed, shownSpeed_);
}

void SpeedvehicleShow::Update() {
    if (!vehicle_) {
        if (spawner) vehicle_ = spawner->lastSpawned();
        return;
    }
    float speed = VehicleBridge::SpeedKmh(*vehicle_);
    float top = VehicleBridge::TopSpeed(*vehicle_);
    if (speedTxt && !ShowsAlready(speed, top)) {
        shown_ = true;
        capped_ = speed > top;
        shownSpeed_ = speed;
        shownTop_ = top;
        speedTxt->SetKey("hud.speed", {capped_ ? Format::Float(top) : Format::Number(speed, "0")});
    }
    if (speedFill && top > 0) speedFill->fillAmount = speed / top;
}

}  // namespace wy
