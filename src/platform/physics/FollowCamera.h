#pragma once
// Where a chase camera goes: behind and above its target, turning with the target's heading,
// eased so that bumps and spins do not shake the view.

#include "platform/Math.h"
#include "platform/physics/PhysicsWorld.h"

namespace wy {

struct FollowCameraSettings {
    float distance = 6.5f;
    float height = 2.6f;
    float lookHeight = 1.0f;    // the point looked at, above the target
    float positionDamping = 6;  // per second; higher follows tighter
    float headingDamping = 3;   // per second
};

struct FollowCameraState {
    Pose pose;
    float heading = 0;  // degrees about up, the heading the camera trails
    bool placed = false;
};

// Advances the camera by dt. The first call places it directly behind the target.
void FollowCameraStep(FollowCameraState& state, const Pose& target, const FollowCameraSettings& s,
                      float dt);

}  // namespace wy
