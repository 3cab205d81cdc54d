#include "game/session/SpeedvehicleShow.h"

#include "game/session/VehicleBridge.h"
#include "game/session/VehicleSpawner.h"
#include "platform/Format.h"

namespace wy {

void SpeedvehicleShow::Update() {
    if (!vehicle_) {
        if (spawner) vehicle_ = spawner->lastSpawned();
        return;
    }
    float speed = VehicleBridge::SpeedKmh(*vehicle_);
    float top = VehicleBridge::TopSpeed(*vehicle_);
    if (speedTxt) {
        std::string figure = speed > top ? Format::Float(top) : Format::Number(speed, "0");
        if (figure != shown_ || speedTxt->key() != "hud.speed") {
            shown_ = figure;
            speedTxt->SetKey("hud.speed", {std::move(figure)});
        }
    }
    if (speedFill && top > 0) speedFill->fillAmount = speed / top;
}

}  // namespace wy
