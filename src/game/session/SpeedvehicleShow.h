#pragma once
// The HUD's speed read-out: km/h as text and as a fill of the top speed.
#include <string>

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class VehicleSpawner;

class SpeedvehicleShow : public Component {
  public:
    Ref<Text> speedTxt;
    Ref<Image> speedFill;
    Ref<VehicleSpawner> spawner;
    void Update() override;

  private:
    Ref<GameObject> vehicle_;
    std::string shown_;  // the figure on screen: the text is set again only when it changes
};

}  // namespace wy
