#pragma once
// Drives the player's vehicle the way a player would: follows the road's centre line through the
// checkpoints, throttles and brakes for the turns and the marked slow sections, boosts on long
// straights, and presses the button that rights the vehicle when it is stuck or upside down.
#include <vector>

#include "game/session/VehicleBridge.h"
#include "platform/Math.h"

namespace wy {

class BotDriver {
  public:
    struct Point {
        Vector3 position;
        float speed = 0;  // advised km/h, 0: none
    };
    // What the driver sees this frame.
    struct View {
        Vector3 position;
        Vector3 forward;
        Vector3 up;
        float speedKmh = 0;
        float topSpeedKmh = 100;
        float boostReserve = 0;
        float dt = 1.0f / 60;
    };
    struct Decision {
        VehicleInput input;
        bool pressFlip = false;
    };

    void SetPath(std::vector<Point> path);
    Decision Drive(const View& view);
    int progress() const { return index_; }
    int flips() const { return flips_; }

  private:
    int Nearest(Vector3 p, int from, int to) const;
    Vector3 PointAhead(float distance) const;
    float HeadingChange(float distance) const;
    float AdvisedSpeed(float distance) const;

    std::vector<Point> path_;
    std::vector<float> along_;  // distance along the path at each point
    int index_ = 0;
    Vector3 lastPos_;
    bool havePos_ = false;
    float stuckFor_ = 0;
    float upsideFor_ = 0;
    float reverseFor_ = 0;
    float sinceFlip_ = 10;
    int flips_ = 0;
    int flipsHere_ = 0;
};

}  // namespace wy
