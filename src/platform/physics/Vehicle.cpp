/*
 * Builds a vehicle's object tree from a template, drives it through a RaycastCar, and dents it or
 * sheds its wheels and parts. SpawnVehicle instantiates a prefab whose build step is BuildVehicle.
 * From then on FixedUpdate hands the controller's inputs to the car, and LateUpdate puts the wheel
 * objects where the suspension has them. The car exists only while the body is simulated;
 * EnsureCar makes, replaces or drops it, so the boost reserve and the list of lost wheels are kept
 * in the controller to outlive it.
 */
#include "platform/physics/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/Time.h"

namespace wy {

namespace {

Ref<VehicleController>& ActiveRef() {
    static Ref<VehicleController> active;
    return active;
}

GameObject* Child(GameObject& parent, const std::string& name, Vector3 localPosition = {}) {
    GameObject* go = GameObject::Create(name, &parent.transform());
    go->transform().localPosition(localPosition);
    return go;
}

// A deformable box panel and how it is drawn.
MeshPart* AddMesh(GameObject& go, const VehicleBoxDesc& box, Material material) {
    auto* m = go.AddComponent<MeshPart>();
    // Panels may share this mesh, so MeshPart::Dent copies it before changing a vertex.
    m->SetMesh(SharedBoxMesh(box.size, 4));
    auto* r = go.AddComponent<MeshRenderer>();
    r->mesh = box.mesh;
    r->size = box.size;
    r->material = material;
    return m;
}

Material Paint(Color c, float shade, float smoothness) {
    return {{c.r * shade, c.g * shade, c.b * shade, 1}, smoothness, 0};
}

void BuildVehicle(GameObject& root, const std::shared_ptr<const VehicleTemplate>& tpl) {
    const VehicleTemplate& t = *tpl;
    auto* rb = root.AddComponent<Rigidbody>(t.mass, true);  // held still until it is driven
    rb->drag(t.linearDrag);
    rb->angularDrag(t.angularDrag);
    auto* ctrl = root.AddComponent<VehicleController>();
    ctrl->Setup(tpl);
    ctrl->engineRunning = false;
    ctrl->canControl = false;
    auto* deformer = root.AddComponent<MeshDeformer>();
    deformer->params.radius = t.deformRadius;
    deformer->params.maxDisplacement = t.maxDeform;
    deformer->depthPerImpulse = t.deformPerImpulse;

    GameObject* body = Child(root, "Body", t.chassisCenter);
    body->AddComponent<BoxCollider>(t.chassisSize);

    GameObject* wheels = Child(root, "Wheels");
    // ctrl->wheels must keep the template's order: one index names the same wheel here, in
    // tpl_->wheels, in wheelOff_ and in the RaycastCar. The template position is the suspension
    // mount, so the object hangs restLength below it.
    for (const auto& w : t.wheels) {
        GameObject* go =
            Child(*wheels, w.name, w.position - Vector3{0, t.suspension.restLength, 0});
        auto* look = go->AddComponent<MeshRenderer>();
        look->mesh = "wheel";
        look->size = {w.width, w.radius * 2, w.radius * 2};
        look->material = {{0.12f, 0.12f, 0.13f, 1}, 0.15f, 0};
        ctrl->wheels.emplace_back(go);
    }
    GameObject* parts = Child(root, "Parts");
    for (const auto& p : t.parts) {
        GameObject* go = Child(*parts, p.name, p.position);
        go->AddComponent<BoxCollider>(p.size);
        auto* part = go->AddComponent<DetachablePart>();
        part->mass = p.mass;
        ctrl->detachableParts.emplace_back(part);
        ctrl->meshParts.emplace_back(AddMesh(*go, p, Paint(t.paint, 0.55f, 0.4f)));
    }
    GameObject* armour = Child(root, "Armour");
    for (const auto& a : t.armour) {
        GameObject* set = Child(*armour, a.name);
        // Armour sets start hidden. Their pieces can be dented like other panels, but they are not
        // put in detachableParts, so DetachParts() and attachedPartCount() pass over them.
        set->SetActive(false);
        for (const auto& p : a.pieces) {
            GameObject* go = Child(*set, p.name, p.position);
            go->AddComponent<BoxCollider>(p.size);
            go->AddComponent<DetachablePart>()->mass = p.mass;
            ctrl->meshParts.emplace_back(AddMesh(*go, p, {{0.55f, 0.57f, 0.6f, 1}, 0.6f, 0}));
        }
        ctrl->armour.emplace_back(set);
    }
    GameObject* meshes = Child(root, "Meshes");
    for (const auto& m : t.meshes) {
        GameObject* go = Child(*meshes, m.name, m.position);
        ctrl->meshParts.emplace_back(AddMesh(*go, m, Paint(t.paint, 1, 0.7f)));
    }
}

}  // namespace

// ---- parts and meshes -----------------------------------------------------------------------

Rigidbody* DetachablePart::Detach() {
    if (detached_) return nullptr;
    detached_ = true;
    Rigidbody* from = nullptr;
    // Finds the nearest body above this part. This has to come before the part is unparented,
    // since the search follows parent links; with no such body the part starts at rest.
    for (Transform* t = transform().parent(); t && !from; t = t->parent())
        from = t->gameObject().GetComponent<Rigidbody>();
    Vector3 vel = from ? from->GetPointVelocity(transform().position()) : Vector3{};
    transform().SetParent(nullptr, true);
    auto* rb = gameObject().AddComponent<Rigidbody>(mass);
    rb->velocity(vel);
    // The freed part still sits against the vehicle, and colliding at once would throw the two
    // apart.
    if (from) rb->IgnoreCollisionsWith(from, 1.0f);
    return rb;
}

const MeshData& MeshPart::Authored() const {
    static const MeshData empty;
    return authored_ ? *authored_ : empty;
}

int MeshPart::Dent(Vector3 worldPoint, Vector3 worldDirection, const DentParams& params) {
    Vector3 p = transform().InverseTransformPoint(worldPoint);
    Vector3 d = transform().rotation().Inverse() * worldDirection;
    // The first dent gives this part its own copy of the vertices, so other users of the shared
    // mesh keep their shape. Later dents add to that copy.
    if (!ownVertices_) {
        dented_ = original();
        ownVertices_ = true;
    }
    return wy::Dent(dented_, original(), p, d, params);
}

// Until this has run, Feed() returns 0, even with the params already set. Calling it again
// replaces the earlier list.
void MeshDeformer::Setup(const std::vector<MeshPart*>& meshes) {
    meshes_.clear();
    for (auto* m : meshes)
        if (m) meshes_.emplace_back(m);
    setUp_ = true;
}

int MeshDeformer::Feed(Vector3 worldPoint, Vector3 impulse) {
    Collision c;
    c.impulse = impulse;
    c.impulseMagnitude = impulse.magnitude();
    c.contactCount = 1;
    c.contacts[0].point = worldPoint;
    c.contacts[0].normal = impulse.normalized();
    return Feed(c);
}

int MeshDeformer::Feed(const Collision& c) {
    if (!setUp_ || c.contactCount == 0) return 0;
    DentParams p = params;
    // An impulse of 500 at 0.0002 per unit dents 0.1 deep, unless maxDisplacement is smaller. The
    // negated test below stops a NaN depth as well as zero.
    p.depth = std::min(c.impulseMagnitude * depthPerImpulse, p.maxDisplacement);
    if (!(p.depth > 0)) return 0;
    Vector3 dir = c.impulse.normalized();
    // The impulse vector and its magnitude are separate fields, so there can be a depth without a
    // direction; the first contact's normal then supplies one.
    if (dir.sqrMagnitude() == 0) dir = c.contacts[0].normal;
    int moved = 0;
    for (int i = 0; i < c.contactCount; ++i)
        for (auto& m : meshes_)
            if (auto* mp = m.get())
                moved += mp->Dent(c.contacts[static_cast<size_t>(i)].point, dir, p);
    return moved;
}

// ---- controller -----------------------------------------------------------------------------

Event<VehicleController*>& VehicleController::OnVehicleEnabled() {
    static Event<VehicleController*> e;
    return e;
}

VehicleController* VehicleController::ActivePlayer() {
    return ActiveRef().get();
}

void VehicleController::SetActivePlayer(VehicleController* vehicle) {
    ActiveRef() = Ref<VehicleController>(vehicle);
}

// Needed before EnsureCar can build anything. A car already running holds its own copy of the
// template and does not pick up a new one from here.
void VehicleController::Setup(std::shared_ptr<const VehicleTemplate> tpl) {
    tpl_ = std::move(tpl);
    if (tpl_) defaultTopSpeed = maxspeed = tpl_->topSpeed;
}

void VehicleController::RegisterAsPlayer() {
    gameObject().tag = "Player";
    // Has to come before EnsureCar(), which refuses a kinematic body.
    if (auto* rb = rb_.get()) rb->isKinematic(false);
    SetActivePlayer(this);
    EnsureCar();
}

void VehicleController::Awake() {
    rb_ = Ref<Rigidbody>(GetComponent<Rigidbody>());
    deformer_ = Ref<MeshDeformer>(GetComponent<MeshDeformer>());
}

void VehicleController::OnEnable() {
    // The car is made before the event goes out, so listeners find it ready if the body can carry
    // one.
    EnsureCar();
    OnVehicleEnabled().Invoke(this);
}

void VehicleController::OnDisable() {
    if (car_) reserve_ = car_->boostReserve();
    car_.reset();
    carBody_ = nullptr;
}

void VehicleController::OnDestroy() {
    car_.reset();
    carBody_ = nullptr;
}

// Returns true when car_ fits the current body. It may be called at any time: a car that still
// fits is kept, and one whose body changed or whose world went away is replaced.
bool VehicleController::EnsureCar() {
    Rigidbody* rb = rb_.get();
    Body* body = rb ? rb->body() : nullptr;
    // Only a simulated body can ride on suspension; a held preview has none.
    if (!tpl_ || !body || rb->isKinematic()) {
        if (car_) reserve_ = car_->boostReserve();
        car_.reset();
        carBody_ = nullptr;
        return false;
    }
    if (car_ && carBody_ == body && car_->alive()) return true;
    if (car_) reserve_ = car_->boostReserve();
    car_ = std::make_unique<RaycastCar>(Physics::World(), *body, *tpl_);
    carBody_ = body;
    // A negative reserve_ is not passed on, which leaves the new car with the full reserve its
    // constructor gave it.
    if (reserve_ >= 0) car_->boostReserve(reserve_);
    // A new car starts with every wheel of the template, so those lost earlier are taken off
    // again. Their pose and velocity are not needed here.
    for (size_t i = 0; i < wheelOff_.size() && i < car_->wheelCount(); ++i) {
        Pose p;
        Vector3 v;
        if (wheelOff_[i]) car_->RemoveWheel(i, p, v);
    }
    return true;
}

void VehicleController::FixedUpdate() {
    if (!EnsureCar()) return;
    auto& in = car_->input;
    in.throttle = throttleInput;
    in.brake = brakeInput;
    in.steer = steerInput;
    in.boost = boostInput;
    in.handbrake = handbrakeInput;
    in.brakeReverses = brakeReverses;
    car_->engineRunning = engineRunning;
    car_->controllable = canControl;
    // The controller's value overwrites the car's each step, so top speed is to be changed here.
    // maxspeed goes the other way, after Drive() has worked it out.
    car_->defaultTopSpeed = defaultTopSpeed;
    car_->Drive(Time::fixedDeltaTime());
    maxspeed = car_->maxspeed;
}

void VehicleController::LateUpdate() {
    if (!car_) return;
    // In a frame without a physics step (a paused game, an ad at time scale 0) the wheel poses
    // are those worked out last time; a wheel is put back there only when its transform, or an
    // ancestor's, was moved since (the crusher carrying the vehicle between steps).
    const bool unchanged = car_->WheelPosesUnchangedSinceLastAsked();
    if (wheelPosed_.size() != wheels.size()) wheelPosed_.assign(wheels.size(), {});
    for (size_t i = 0; i < wheels.size() && i < car_->wheelCount(); ++i) {
        // A detached wheel moves with its own Rigidbody and must not be pulled back to the car.
        if (!car_->wheelAttached(i)) continue;
        if (GameObject* w = wheels[i].get()) {
            Transform& t = w->transform();
            PosedWheel& posed = wheelPosed_[i];
            // Without a stamp there is no stored pose to reuse, so it is worked out even when the
            // car reports no change.
            if (!unchanged || posed.stamp == kNoStamp) {
                posed.pose = car_->WheelPose(i);
            } else if (t.changeStamp() == posed.stamp) {
                continue;
            }
            t.SetPositionAndRotation(posed.pose.position, posed.pose.rotation);
            // Read after the move, so the stamp covers our own write and a later difference means
            // someone else moved the wheel.
            posed.stamp = t.changeStamp();
        }
    }
}

void VehicleController::OnCollisionEnter(const Collision& c) {
    collided.Invoke(c);
}

float VehicleController::speed() const {
    if (car_) return car_->SpeedKmh();
    // Without a car the whole velocity counts, vertical part included.
    return rb_ ? rb_->velocity().magnitude() * 3.6f : 0.0f;
}

float VehicleController::forwardSpeed() const {
    if (car_) return car_->ForwardSpeedKmh();
    if (!rb_) return 0;
    return Vector3::Dot(rb_->velocity(), transform().forward()) * 3.6f;
}

float VehicleController::boostReserve() const {
    return car_ ? car_->boostReserve() : (tpl_ ? tpl_->boostCapacity : 0.0f);
}

bool VehicleController::boosting() const {
    return car_ && car_->boosting();
}

bool VehicleController::DetachWheel(size_t i) {
    if (i >= wheels.size() || !tpl_ || i >= tpl_->wheels.size()) return false;
    GameObject* go = wheels[i].get();
    Pose pose;
    Vector3 vel;
    if (wheelOff_.size() < wheels.size()) wheelOff_.resize(wheels.size(), false);
    if (wheelOff_[i]) return false;
    // Must come before wheelOff_[i] is set. If EnsureCar built a new car with the flag already
    // set, it would take this wheel off itself, and RemoveWheel below would fail and leave pose
    // unset. Without a car the object's own pose is used and the wheel starts at rest.
    EnsureCar();
    if (car_) {
        car_->RemoveWheel(i, pose, vel);
    } else if (go) {
        pose = {go->transform().position(), go->transform().rotation()};
    }
    wheelOff_[i] = true;
    // The wheel counts as lost even when its object no longer exists.
    if (!go) return true;
    const auto& desc = tpl_->wheels[i];
    go->transform().SetParent(nullptr, true);
    go->transform().SetPositionAndRotation(pose.position, pose.rotation);
    go->AddComponent<CylinderCollider>(desc.radius, desc.width);
    auto* rb = go->AddComponent<Rigidbody>(desc.mass);
    rb->velocity(vel);
    if (rb_) rb->IgnoreCollisionsWith(rb_.get(), 1.0f);
    return true;
}

void VehicleController::Teleport(Vector3 position, Quaternion rotation, bool stopMotion) {
    transform().SetPositionAndRotation(position, rotation);
    // Without stopMotion the velocities are left alone and are not turned to the new rotation.
    if (!stopMotion) return;
    if (auto* rb = rb_.get()) {
        rb->velocity({});
        rb->angularVelocity({});
    }
}

size_t VehicleController::attachedWheelCount() const {
    size_t n = 0;
    // wheelOff_ stays empty until a wheel is first detached, so an index beyond its end means
    // attached.
    for (size_t i = 0; i < wheels.size(); ++i) n += (i < wheelOff_.size() && wheelOff_[i]) ? 0 : 1;
    return n;
}

int VehicleController::attachedPartCount() const {
    int n = 0;
    for (const auto& p : detachableParts) n += (p && !p->detached()) ? 1 : 0;
    return n;
}

void VehicleController::DetachWheels() {
    for (size_t i = 0; i < wheels.size(); ++i) DetachWheel(i);
}

int VehicleController::DetachParts() {
    int n = 0;
    for (auto& p : detachableParts) {
        // Counts the parts freed by this call; one detached earlier returns null and adds nothing.
        // Clearing the references makes attachedPartCount() 0 afterwards.
        if (auto* part = p.get()) n += part->Detach() ? 1 : 0;
        p.reset();
    }
    return n;
}

// ---- spawning -------------------------------------------------------------------------------

Prefab VehiclePrefab(std::shared_ptr<const VehicleTemplate> tpl) {
    Prefab p;
    if (!tpl) return p;
    p.name = tpl->name;
    // The lambda holds its own shared pointer, so the template lives as long as the prefab does.
    p.build = [tpl](GameObject& root) { BuildVehicle(root, tpl); };
    return p;
}

VehicleController* SpawnVehicle(const std::shared_ptr<const VehicleTemplate>& tpl, Vector3 position,
                                Quaternion rotation, VehicleSpawnMode mode, Transform* parent) {
    if (!tpl) {
        Log::Error("[Vehicle] Nothing to spawn: no template");
        return nullptr;
    }
    GameObject* go = Instantiate(VehiclePrefab(tpl), position, rotation, parent);
    auto* ctrl = go->GetComponent<VehicleController>();
    // In any other mode the vehicle stays as BuildVehicle left it: kinematic, engine and controls
    // off, and so without a RaycastCar.
    if (mode == VehicleSpawnMode::Player) {
        ctrl->engineRunning = true;
        ctrl->canControl = true;
        ctrl->RegisterAsPlayer();
    }
    return ctrl;
}

VehicleController* VehicleDashboard::target() const {
    // An assigned vehicle wins over the active player. Both can be missing, and KMH() then shows
    // 0.
    if (auto* v = vehicle.get()) return v;
    return VehicleController::ActivePlayer();
}

float VehicleDashboard::KMH() const {
    auto* t = target();
    return t ? t->speed() : 0.0f;
}

}  // namespace wy
