#include "game/session/SpeedvehicleShow.h"

#include <cmath>

#include "game/session/VehicleBridge.h"
#include "game/session/VehicleSpawner.h"
#include "platform/Format.h"

namespace wy {

SpeedvehicleShow::Figure SpeedvehicleShow::FigureOf(float speed, float top) {
    if (speed > top) return {true, top};
    // Two speeds read the same in whole km/h when both are well inside one rounding step, on the
    // same side of zero, so that no rounding rule can tell them apart.
    const bool negative = speed < 0;
    const bool clear = std::fabs(speed - std::floor(speed) - 0.5f) > 1e-3f;
    return {false, std::floor(speed + 0.5f), negative, clear};
}

bool SpeedvehicleShow::Figure::SameText(const Figure& o) const {
    if (capped != o.capped || value != o.value) return false;
    return capped || (clear && o.clear && negative == o.negative);
}

void SpeedvehicleShow::Update() {
    if (!vehicle_) {
        if (spawner) vehicle_ = spawner->lastSpawned();
        return;
    }
    const VehicleReading reading = VehicleBridge::Read(*vehicle_);
    const float speed = reading.speedKmh;
    const float top = reading.topSpeedKmh;
    if (speedTxt) {
        const Figure figure = FigureOf(speed, top);
        if (!shown_ || !shown_->SameText(figure) || speedTxt->key() != "hud.speed") {
            shown_ = figure;
            speedTxt->SetKey("hud.speed",
                             {figure.capped ? Format::Float(top) : Format::Number(speed, "0")});
        }
    }
    if (speedFill && top > 0) speedFill->fillAmount = speed / top;
}

}  // namespace wy
