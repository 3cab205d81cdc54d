// The level triggers' physics callbacks: each passes on the object of the collider that touched
// it (the vehicle's own trigger box sits on its tagged root).
#include "game/session/LevelCheckSawTrigger.h"
#include "game/session/LevelTriggers.h"
#include "game/session/TriggerSource.h"
#include "platform/physics/Physics.h"

namespace wy {

GameObject& TriggerSource(Collider& other) {
    return other.gameObject();
}

void CheckPoint::OnTriggerEnter(Collider& other) {
    Enter(TriggerSource(other));
}
void CheckPoint::OnTriggerExit(Collider& other) {
    Exit(TriggerSource(other));
}

void LevelFailTrigger::OnTriggerEnter(Collider& other) {
    Enter(TriggerSource(other));
}

void LevelEndTrigger::OnTriggerEnter(Collider& other) {
    Enter(TriggerSource(other));
}

void LevelCheckSawTrigger::OnTriggerEnter(Collider& other) {
    Enter(TriggerSource(other));
}
void LevelCheckSawTrigger::OnTriggerExit(Collider& other) {
    Exit(TriggerSource(other));
}

}  // namespace wy
