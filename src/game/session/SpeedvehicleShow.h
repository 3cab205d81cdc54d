#pragma once
// The HUD's speed read-out: km/h as text and as a fill of the top speed.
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
    // The text is formatted again only when the figure it shows changes.
    bool ShowsAlready(float speed, float top) const;
    Ref<GameObject> vehicle_;
    bool shown_ = false;
    bool capped_ = false;  // showing the top speed
    float shownSpeed_ = 0, shownTop_ = 0;
};

}  // namespace wy
