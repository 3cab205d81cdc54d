#pragma once
// The level's solid and trigger boxes, through the physics package.
#include "platform/GameObject.h"
#include "platform/Rendering.h"

namespace wy {

class LevelPhysics {
  public:
    enum class Kind { Solid, Trigger, Loose };
    // Adds a box collider of `size` centred on the object; Loose boxes get a body of `mass`.
    // Trigger boxes meet other triggers only: every level trigger reacts to the vehicle's own
    // trigger box alone, so the vehicle's parts, its wreck and the crates pass through untested.
    static void AddBox(GameObject& obj, Vector3 size, Kind kind, float mass = 0);
    // The object's own box: trigger (overlaps only) or solid.
    static void SetTrigger(GameObject& obj, bool trigger);
    // Switches the object's box colliders off or on.
    static void SetCollidersEnabled(GameObject& obj, bool enabled);
    static bool CollidersEnabled(const GameObject& obj);
    static bool IsTrigger(const GameObject& obj);
};

}  // namespace wy
