/*
 * Sets up and switches colliders for level pieces, looking them up on the object at each call.
 */
#include "game/session/LevelPhysics.h"

#include "platform/physics/Physics.h"

namespace wy {

void LevelPhysics::AddBox(GameObject& obj, Vector3 size, Kind kind, float mass) {
    // Only loose boxes use the mass; zero or less becomes 1.
    if (kind == Kind::Loose) obj.AddComponent<Rigidbody>(mass > 0 ? mass : 1.0f);
    auto* box = obj.AddComponent<BoxCollider>(size, kind == Kind::Trigger);
    if (kind == Kind::Trigger) box->triggersOnly(true);
}

void LevelPhysics::SetTrigger(GameObject& obj, bool trigger) {
    // Changes box colliders only, whereas IsTrigger checks every collider type.
    for (auto* c : obj.GetComponents<BoxCollider>()) c->isTrigger(trigger);
}

void LevelPhysics::SetCollidersEnabled(GameObject& obj, bool enabled) {
    for (auto* c : obj.GetComponents<Collider>()) c->enabled(enabled);
}

// One enabled collider is enough; an object without colliders gives false.
bool LevelPhysics::CollidersEnabled(const GameObject& obj) {
    for (auto* c : obj.GetComponents<Collider>())
        if (c->enabled()) return true;
    return false;
}

bool LevelPhysics::IsTrigger(const GameObject& obj) {
    for (auto* c : obj.GetComponents<Collider>())
        if (c->isTrigger()) return true;
    return false;
}

}  // namespace wy
