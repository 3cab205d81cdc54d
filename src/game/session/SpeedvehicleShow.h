#pragma once
// The HUD's speed read-out: km/h as text and as a fill of the top speed.
#include <optional>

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
    // The figure a frame's speeds show, worked out once: the top speed while the speed is above
    // it, else the speed in whole km/h. The text is formatted again only when it changes; a
    // speed close to a rounding half has no figure to trust, and is formatted every time.
    struct Figure {
        bool capped = false;
        float value = 0;        // the top speed, or the whole km/h
        bool negative = false;  // the speed's side of zero
        bool clear = true;      // clear of a rounding half
        bool SameText(const Figure& o) const;
    };
    static Figure FigureOf(float speed, float top);
    Ref<GameObject> vehicle_;
    std::optional<Figure> shown_;
};

}  // namespace wy
