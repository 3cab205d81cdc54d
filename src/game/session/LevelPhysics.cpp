#include "game/session/LevelPhysics.h"

// Stand-in until the physics package is wired: boxes are remembered, not simulated.
namespace wy {

namespace {
class PlainBox : public Component {
  public:
    Vector3 size;
    LevelPhysics::Kind kind = LevelPhysics::Kind::Solid;
};
}  // namespace

void LevelPhysics::AddBox(GameObject& obj, Vector3 size, Kind kind, float) {
    auto* b = obj.AddComponent<PlainBox>();
    b->size = size;
    b->kind = kind;
}
void LevelPhysics::SetTrigger(GameObject& obj, bool trigger) {
    for (auto* b : obj.GetComponents<PlainBox>()) b->kind = trigger ? Kind::Trigger : Kind::Solid;
}
void LevelPhysics::SetCollidersEnabled(GameObject& obj, bool enabled) {
    for (auto* b : obj.GetComponents<PlainBox>()) b->enabled(enabled);
}
bool LevelPhysics::CollidersEnabled(const GameObject& obj) {
    for (auto* b : obj.GetComponents<PlainBox>())
        if (b->enabled()) return true;
    return false;
}
bool LevelPhysics::IsTrigger(const GameObject& obj) {
    for (auto* b : obj.GetComponents<PlainBox>())
        if (b->kind == Kind::Trigger) return true;
    return false;
}

}  // namespace wy
