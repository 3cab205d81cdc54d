#include "game/session/VehicleBridge.h"

#include "platform/Log.h"

// Stand-in until the car-physics package is wired: vehicles are plain objects that keep their
// inputs and never move by themselves.
namespace wy {

namespace {
class PlainVehicle : public Component {
  public:
    float top = 100;
    VehicleInput input;
};
}  // namespace

GameObject* VehicleBridge::SpawnPlayer(const std::string& templateName, Vector3 position,
                                       Quaternion rotation) {
    Engine::BuildScope scope;
    auto* v = GameObject::Create(templateName);
    v->tag = "Player";
    v->transform().SetPositionAndRotation(position, rotation);
    v->AddComponent<PlainVehicle>();
    return v;
}
bool VehicleBridge::IsVehicle(const GameObject& v) {
    return v.GetComponent<PlainVehicle>() != nullptr;
}
float VehicleBridge::SpeedKmh(const GameObject&) {
    return 0;
}
float VehicleBridge::TopSpeed(const GameObject& v) {
    auto* p = v.GetComponent<PlainVehicle>();
    return p ? p->top : 0;
}
void VehicleBridge::SetTopSpeed(GameObject& v, float kmh) {
    if (auto* p = v.GetComponent<PlainVehicle>()) p->top = kmh;
}
void VehicleBridge::SetInput(GameObject& v, const VehicleInput& in) {
    if (auto* p = v.GetComponent<PlainVehicle>()) p->input = in;
}
float VehicleBridge::BoostReserve(const GameObject&) {
    return 0;
}
void VehicleBridge::Teleport(GameObject& v, Vector3 position, Quaternion rotation) {
    v.transform().SetPositionAndRotation(position, rotation);
}
void VehicleBridge::SetKinematic(GameObject&, bool) {}
void VehicleBridge::AddTriggerBox(GameObject&) {}
int VehicleBridge::WheelCount(const GameObject&) {
    return 0;
}
int VehicleBridge::AttachedWheelCount(const GameObject&) {
    return 0;
}
void VehicleBridge::DetachWheels(GameObject&) {}
int VehicleBridge::BreakParts(GameObject&) {
    return 0;
}
int VehicleBridge::AttachedPartCount(const GameObject&) {
    return 0;
}
std::vector<GameObject*> VehicleBridge::MeshParts(GameObject&) {
    return {};
}
bool VehicleBridge::DeformationReady(const GameObject&) {
    return true;
}
void VehicleBridge::SetupDeformation(GameObject&, const std::vector<GameObject*>&) {}
void VehicleBridge::Deform(GameObject&, Vector3, Vector3) {}
std::vector<GameObject*> VehicleBridge::Armour(GameObject&) {
    return {};
}
void VehicleBridge::DropPiece(GameObject& piece) {
    piece.transform().SetParent(nullptr, true);
}
void VehicleBridge::OnCollision(GameObject&, CollisionHook) {}
void VehicleBridge::AddFollowCamera(GameObject&) {}

}  // namespace wy
