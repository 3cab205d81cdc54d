/*
 * Turns the session's requests about a plain game object into calls on the vehicle controller it
 * carries, which Car looks up at the time of the call. An object without a controller is
 * tolerated: speeds and counts come back as zero, and input, wheel and dent requests do nothing,
 * while Teleport and AddTriggerBox still act on it. The only state kept here is the top speed
 * rule, read whenever a controller is enabled. Collisions flow the other way, from the controller
 * to the hook given to OnCollision.
 */
#include "game/session/VehicleBridge.h"

#include "platform/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Vehicle.h"
#include "platform/physics/VehicleCamera.h"

namespace wy {

namespace {
VehicleController* Car(const GameObject& v) {
    return v.GetComponent<VehicleController>();
}
}  // namespace

GameObject* VehicleBridge::SpawnPlayer(const std::string& templateName, Vector3 position,
                                       Quaternion rotation) {
    auto tpl = VehicleTemplate::Load(templateName);  // a refusal is logged with its reason
    if (!tpl) {
        Log::Errorf("[VehicleSpawner] vehicle \"{}\" cannot be spawned", templateName);
        return nullptr;
    }
    auto* c = SpawnVehicle(tpl, position, rotation, VehicleSpawnMode::Player);
    return c ? &c->gameObject() : nullptr;
}

bool VehicleBridge::IsVehicle(const GameObject& v) {
    return Car(v) != nullptr;
}

float VehicleBridge::SpeedKmh(const GameObject& v) {
    auto* c = Car(v);
    return c ? c->speed() : 0;
}

float VehicleBridge::TopSpeed(const GameObject& v) {
    auto* c = Car(v);
    return c ? c->maxspeed : 0;
}

void VehicleBridge::SetTopSpeed(GameObject& v, float kmh) {
    if (auto* c = Car(v)) c->defaultTopSpeed = c->maxspeed = kmh;
}

// The rule and its subscription live in function statics, so the listener captures nothing and
// reads whichever rule was stored last. While the connection holds, a further call only swaps the
// rule, which keeps a single listener. An empty rule counts as 0 and leaves the vehicle's own top
// speed alone.
void VehicleBridge::SetTopSpeedRule(std::function<float()> rule) {
    static std::function<float()> current;
    static Connection enabled;
    current = std::move(rule);
    if (enabled) return;
    enabled = VehicleController::OnVehicleEnabled().Add([](VehicleController* c) {
        float top = current ? current() : 0;
        if (c && top > 0) c->defaultTopSpeed = c->maxspeed = top;
    });
}

void VehicleBridge::SetInput(GameObject& v, const VehicleInput& in) {
    auto* c = Car(v);
    if (!c) return;
    // the brake pedal backs up once the vehicle has stopped
    c->brakeReverses = true;
    c->throttleInput = in.throttle;
    c->brakeInput = in.brake;
    c->steerInput = in.steer;
    c->boostInput = in.boost;
    c->handbrakeInput = in.handbrake;
}

VehicleReading VehicleBridge::Read(const GameObject& v) {
    // One component lookup serves all the values, where separate calls would each repeat it.
    auto* c = Car(v);
    if (!c) return {};
    return {c->speed(), c->maxspeed, c->boostReserve()};
}

void VehicleBridge::Teleport(GameObject& v, Vector3 position, Quaternion rotation) {
    if (auto* c = Car(v))
        c->Teleport(position, rotation, true);
    else
        v.transform().SetPositionAndRotation(position, rotation);
}

void VehicleBridge::SetKinematic(GameObject& v, bool kinematic) {
    if (auto* c = Car(v))
        if (auto* rb = c->rigidbody()) rb->isKinematic(kinematic);
}

void VehicleBridge::AddTriggerBox(GameObject& v) {
    auto* c = Car(v);
    // These dimensions serve an object with no controller or no template; otherwise the template's
    // chassis replaces both size and centre.
    Vector3 size{2, 1.5f, 4.5f}, center;
    if (c && c->vehicleTemplate()) {
        size = c->vehicleTemplate()->chassisSize;
        center = c->vehicleTemplate()->chassisCenter;
    }
    auto* box = v.AddComponent<BoxCollider>(size, true);
    box->center(center);
    box->Refresh();
}

int VehicleBridge::WheelCount(const GameObject& v) {
    auto* c = Car(v);
    return c ? static_cast<int>(c->wheels.size()) : 0;
}

int VehicleBridge::AttachedWheelCount(const GameObject& v) {
    auto* c = Car(v);
    return c ? static_cast<int>(c->attachedWheelCount()) : 0;
}

void VehicleBridge::DetachWheels(GameObject& v) {
    if (auto* c = Car(v)) c->DetachWheels();
}

int VehicleBridge::BreakParts(GameObject& v) {
    auto* c = Car(v);
    return c ? c->DetachParts() : 0;
}

int VehicleBridge::AttachedPartCount(const GameObject& v) {
    auto* c = Car(v);
    return c ? c->attachedPartCount() : 0;
}

std::vector<GameObject*> VehicleBridge::MeshParts(GameObject& v) {
    std::vector<GameObject*> out;
    for (auto* m : v.GetComponentsInChildren<MeshPart>(true)) out.push_back(&m->gameObject());
    return out;
}

// Also true when there is nothing to dent, so a caller that sets up on false does not gather
// meshes at every blow for a vehicle without a deformer.
bool VehicleBridge::DeformationReady(const GameObject& v) {
    auto* c = Car(v);
    return !c || !c->deformer() || c->deformer()->IsSetUp();
}

// Entries must not be null, since each is dereferenced; those without a MeshPart are left out.
void VehicleBridge::SetupDeformation(GameObject& v, const std::vector<GameObject*>& meshes) {
    auto* c = Car(v);
    if (!c || !c->deformer()) return;
    std::vector<MeshPart*> parts;
    for (auto* g : meshes)
        if (auto* m = g->GetComponent<MeshPart>()) parts.push_back(m);
    c->deformer()->Setup(parts);
}

// Takes the point before the impulse, the reverse of CollisionHook. Both are Vector3, so swapped
// arguments would still compile.
void VehicleBridge::Deform(GameObject& v, Vector3 point, Vector3 impulse) {
    auto* c = Car(v);
    if (c && c->deformer()) c->deformer()->Feed(point, impulse);
}

std::vector<GameObject*> VehicleBridge::Armour(GameObject& v) {
    std::vector<GameObject*> out;
    if (auto* c = Car(v))
        for (auto& a : c->armour)
            if (a) out.push_back(a.get());
    return out;
}

// A detachable part that is already off is left as it is. A piece without a DetachablePart is only
// taken from its parent.
void VehicleBridge::DropPiece(GameObject& piece) {
    if (auto* part = piece.GetComponent<DetachablePart>()) {
        if (!part->detached()) part->Detach();
        return;
    }
    piece.transform().SetParent(nullptr, true);
}

void VehicleBridge::OnCollision(GameObject& v, CollisionHook hook) {
    auto* c = Car(v);
    if (!c) return;
    // The hook lives as long as the vehicle.
    Ref<VehicleController> ref(c);
    c->collided
        .Add([ref, hook](const Collision& col) {
            // The damage switch is read at each collision, so turning it off silences the hook
            // without removing it, and turning it on again revives it.
            if (!ref || !ref->useDamage) return;
            // A report without contacts uses the vehicle's own position, so the first contact is
            // read only when there is one.
            Vector3 point =
                col.contactCount > 0 ? col.contacts[0].point : ref->transform().position();
            hook(col.impulse, point);
        })
        .Detach();
}

void VehicleBridge::AddFollowCamera(GameObject& camera) {
    camera.AddComponent<VehicleCamera>();
}

}  // namespace wy
