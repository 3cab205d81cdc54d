/*
 * Turns throttle, brake, steering and boost into forces on a Bullet ray-cast vehicle mounted on an
 * existing chassis body. The constructor builds the ray caster, the vehicle and its wheels and
 * registers the vehicle as a world action, so the step works with whatever Drive() set beforehand.
 * Callers name wheels by template index, which stays put; btIndex maps that to Bullet's own list,
 * which shrinks as wheels come off. While vehicle_ is null, Drive() does nothing and wheel poses
 * are the last ones stored.
 */
#include "platform/physics/RaycastCar.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/ExactRay.h"

namespace wy {

namespace {

// Suspension rays see solid ground only: not trigger volumes, not the car itself.
class CarRaycaster : public btVehicleRaycaster {
  public:
    CarRaycaster(btDynamicsWorld& world, const btCollisionObject* self, const void* group)
        : world_(world), self_(self), group_(group) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        auto accept = [this](const btCollisionObject* o) {
            if (o == self_ || !o->hasContactResponse()) return false;
            if (!btRigidBody::upcast(o)) return false;
            Body* b = bt::BodyOf(o);
            // A null group matches nothing, and an object with no Body behind it still counts as
            // ground.
            return !(b && group_ && b->group == group_);
        };
        // Start above the mount: a wheel pressed into the road after a hard landing must
        // still find it and push the body back up, instead of losing the ground for good.
        btVector3 dir = to - from;
        btScalar len = dir.length();
        // A ray without length has no direction, and the divisions by len below need one; null
        // means no ground was found.
        if (len <= 0) return nullptr;
        const btScalar lead = 0.5f;
        btVector3 start = from - dir * (lead / len);
        bt::ExactRayResult hit;
        if (!bt::ExactRaycast(world_, start, to, accept, hit)) return nullptr;
        result.m_hitPointInWorld = hit.point;
        result.m_hitNormalInWorld = hit.normal;
        // Turns a fraction of the lengthened ray back into one of the ray Bullet asked for. With
        // len 0.8 the cast is 1.3 long; a hit at fraction 0.5 lies 0.65 along it, 0.15 past the
        // mount, giving 0.1875. A hit inside the lead comes out negative and is held at 0.
        result.m_distFraction = std::max<btScalar>(0, (hit.fraction * (len + lead) - lead) / len);
        return const_cast<btRigidBody*>(btRigidBody::upcast(hit.object));
    }

  private:
    btDynamicsWorld& world_;
    const btCollisionObject* self_;
    const void* group_;
};

// Full force below 95 % of the limit, fading to none at it.
float Limiter(float speed, float limit) {
    // With a limit of 100 the fade starts at 95, so 97 gives 0.6. The negated test also turns a
    // NaN limit into no force.
    if (!(limit > 0) || speed >= limit) return 0;
    float start = 0.95f * limit;
    return speed > start ? (limit - speed) / (limit - start) : 1.0f;
}

}  // namespace

struct RaycastCar::Impl {
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet's vehicle keeps a bare pointer to the ray caster, so this is declared first and thus
    // destroyed last.
    std::unique_ptr<CarRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    // What the wheel poses were last computed from.
    bool asked = false;
    uint64_t askedStep = 0;
    btTransform askedChassis;
};

BodyDesc RaycastCar::ChassisDesc(const VehicleTemplate& tpl, const Pose& pose) {
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.mass = tpl.mass;
    d.pose = pose;
    d.shapes = {ShapeDesc::Box(tpl.chassisSize * 0.5f, tpl.chassisCenter)};
    d.friction = 0.5f;
    d.linearDamping = tpl.linearDrag;
    d.angularDamping = tpl.angularDrag;
    return d;
}

RaycastCar::RaycastCar(PhysicsWorld& world, Body& chassis, const VehicleTemplate& tpl)
    : world_(&world), chassis_(&chassis), tpl_(tpl), impl_(std::make_unique<Impl>()) {
    btRigidBody* rb = chassis.rigid();
    // Without a live rigid body the car stays inert: alive() is false and wheelCount() is 0.
    if (!rb || chassis.removed()) return;
    chassis.SetNeverSleep(true);
    auto& dw = world.bt();
    impl_->raycaster = std::make_unique<CarRaycaster>(dw, rb, chassis.group);
    const auto& s = tpl_.suspension;
    auto& tn = impl_->tuning;
    tn.m_suspensionStiffness = s.stiffness;
    tn.m_suspensionCompression = s.compression;
    tn.m_suspensionDamping = s.relaxation;
    tn.m_maxSuspensionTravelCm = s.travel * 100.0f;
    tn.m_frictionSlip = s.friction;
    // Used when the template sets no force limit: six times a wheel's share of the weight. 1200 kg
    // on four wheels is 2943 N each, so the limit is 17658 N.
    float share = tpl_.mass * 9.81f / static_cast<float>(std::max<size_t>(tpl_.wheels.size(), 1));
    tn.m_maxSuspensionForce = s.maxForce > 0 ? s.maxForce : share * 6.0f;
    impl_->vehicle = std::make_unique<btRaycastVehicle>(tn, rb, impl_->raycaster.get());
    vehicle_ = impl_->vehicle.get();
    vehicle_->setCoordinateSystem(0, 1, 2);
    for (const auto& w : tpl_.wheels) {
        auto& info = vehicle_->addWheel(bt::V(w.position), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                        s.restLength, w.radius, tn, w.steer);
        info.m_rollInfluence = s.rollInfluence;
        Wheel wheel;
        wheel.desc = w;
        wheel.btIndex = vehicle_->getNumWheels() - 1;
        wheels_.push_back(wheel);
    }
    vehicle_->resetSuspension();
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) vehicle_->updateWheelTransform(i, false);
    for (auto& w : wheels_) w.lastPose = bt::P(vehicle_->getWheelInfo(w.btIndex).m_worldTransform);
    dw.addAction(vehicle_);
    defaultTopSpeed = maxspeed = tpl_.topSpeed;
    boostReserve_ = tpl_.boostCapacity;
    world.CarCreated(this);
}

// Runs before impl_ is destroyed, so the world drops its bare pointer while the vehicle still
// exists. After WorldGone() vehicle_ is null and the world is not touched.
RaycastCar::~RaycastCar() {
    if (vehicle_) {
        world_->bt().removeAction(vehicle_);
        world_->CarGone(this);
    }
}

void RaycastCar::WorldGone() {
    if (!vehicle_) return;
    world_->bt().removeAction(vehicle_);
    world_->CarGone(this);
    vehicle_ = nullptr;
    impl_->vehicle.reset();
}

void RaycastCar::boostReserve(float v) {
    boostReserve_ = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, tpl_.boostCapacity);
}

float RaycastCar::ForwardSpeedKmh() const {
    Pose p = chassis_->pose();
    return Vector3::Dot(chassis_->velocity(), p.rotation * Vector3::forward()) * 3.6f;
}

float RaycastCar::SpeedKmh() const {
    // Along the road: the suspension's up and down is not speed.
    Vector3 v = chassis_->velocity();
    Vector3 up = chassis_->pose().rotation * Vector3::up();
    return (v - up * Vector3::Dot(v, up)).magnitude() * 3.6f;
}

void RaycastCar::Drive(float dt) {
    if (!vehicle_ || !(dt > 0)) return;
    const float fwd = ForwardSpeedKmh();
    const bool canDrive = controllable && engineRunning;
    const bool wantBoost = input.boost && canDrive;
    // Tested before draining, so a step may end below the minimum. With 5.1 in reserve and a drain
    // of 20 per second, a 0.02 s step leaves 4.7, and the next step refills instead.
    boosting_ = wantBoost && boostReserve_ >= kMinBoostReserve;
    if (boosting_)
        boostReserve_ = std::max(0.0f, boostReserve_ - tpl_.boostDrain * dt);
    else
        boostReserve_ = std::min(tpl_.boostCapacity, boostReserve_ + tpl_.boostRefill * dt);
    maxspeed = boosting_ ? defaultTopSpeed * tpl_.boostTopSpeedFactor : defaultTopSpeed;

    float throttle = canDrive ? std::clamp(input.throttle, -1.0f, 1.0f) : 0.0f;
    if (boosting_) throttle = 1;
    float brake = controllable ? std::clamp(input.brake, 0.0f, 1.0f) : 0.0f;
    // clamp() passes NaN through, so it is caught here, after infinities have already become 1 or
    // -1.
    if (!std::isfinite(throttle)) throttle = 0;
    if (!std::isfinite(brake)) brake = 0;
    // At a standstill, brake 0.6 becomes throttle -0.6 with no brake. Rolling backwards keeps fwd
    // below 1, so holding the brake keeps reversing; at 1 km/h forward or more it is a plain
    // brake.
    if (input.brakeReverses && canDrive && brake > 0 && throttle <= 0 && fwd < 1) {
        throttle = -brake;
        brake = 0;
    }
    float engine = 0;
    if (throttle > 0) {
        // Throttle against the motion brakes first: at -10 km/h, throttle 0.5 becomes brake 0.5.
        // From -2 km/h upwards the engine pulls. Reverse throttle mirrors this below.
        if (fwd < -2)
            brake = std::max(brake, throttle);
        else
            engine = throttle * tpl_.engineForce * (boosting_ ? tpl_.boostForceFactor : 1.0f) *
                     Limiter(fwd, maxspeed);
    } else if (throttle < 0) {
        if (fwd > 2)
            brake = std::max(brake, -throttle);
        else
            engine = throttle * tpl_.reverseForce * Limiter(-fwd, tpl_.reverseTopSpeed);
    }
    if (brake > 0) engine = 0;
    const bool handbrake = controllable && input.handbrake;

    // Forces are shared among the wheels still attached: 6000 N over two drive wheels is 3000 N
    // each, and when one is lost the other gets all 6000.
    int nDrive = 0, nAll = 0, nHand = 0;
    for (const auto& w : wheels_) {
        if (w.btIndex < 0) continue;
        ++nAll;
        nDrive += w.desc.drive ? 1 : 0;
        nHand += w.desc.handbrake ? 1 : 0;
    }
    float speedShare = std::clamp(std::fabs(fwd) / std::max(defaultTopSpeed, 1.0f), 0.0f, 1.0f);
    float target = std::clamp(controllable ? input.steer : 0.0f, -1.0f, 1.0f);
    if (!std::isfinite(target)) target = 0;
    // The steering range narrows with speed. With a maximum of 35 degrees and a high-speed factor
    // of 0.4, half the top speed leaves 35 * 0.7 = 24.5 degrees.
    target *= tpl_.maxSteerAngle * Lerp(1.0f, tpl_.highSpeedSteerFactor, speedShare);
    float stepDeg = tpl_.steerSpeed * dt;
    // Limits how fast the wheels turn, back to centre as well: 120 degrees per second at dt 0.02
    // is 2.4 degrees a step.
    steerAngle_ += std::clamp(target - steerAngle_, -stepDeg, stepDeg);

    for (const auto& w : wheels_) {
        if (w.btIndex < 0) continue;
        float force = (w.desc.drive && nDrive > 0) ? engine / static_cast<float>(nDrive) : 0.0f;
        // Bullet takes braking as an impulse per step, hence force times dt: 8000 N at full brake,
        // dt 0.02 and four wheels is 40 each. Rolling resistance applies when neither brake nor
        // engine acts.
        float impulse = 0;
        if (brake > 0)
            impulse = brake * tpl_.brakeForce * dt / static_cast<float>(nAll);
        else if (engine == 0)
            impulse = tpl_.rollingResistance * dt / static_cast<float>(nAll);
        if (handbrake && w.desc.handbrake) {
            impulse += tpl_.handbrakeForce * dt / static_cast<float>(std::max(nHand, 1));
            force = 0;
        }
        vehicle_->applyEngineForce(force, w.btIndex);
        vehicle_->setBrake(impulse, w.btIndex);
        vehicle_->setSteeringValue(w.desc.steer ? steerAngle_ * kDeg2Rad : 0.0f, w.btIndex);
    }
}

bool RaycastCar::wheelGrounded(size_t i) const {
    if (!vehicle_ || !wheelAttached(i)) return false;
    return vehicle_->getWheelInfo(wheels_[i].btIndex).m_raycastInfo.m_isInContact;
}

Pose RaycastCar::WheelPose(size_t i) const {
    if (i >= wheels_.size()) return {};
    const auto& w = wheels_[i];
    if (!vehicle_ || w.btIndex < 0) return w.lastPose;
    // Worked out from the chassis transform as it is now, so a pose asked for after a teleport
    // between steps follows the chassis.
    vehicle_->updateWheelTransform(w.btIndex, false);
    return bt::P(vehicle_->getWheelInfo(w.btIndex).m_worldTransform);
}

// Each call also resets what the next one compares against, so two callers would hide changes from
// each other. The transforms are compared bit for bit; any difference counts as a move.
bool RaycastCar::WheelPosesUnchangedSinceLastAsked() {
    if (!vehicle_) return false;
    // A wheel's pose follows the chassis' transform and the suspension, steering and spin, which
    // change only in a step (the inputs are applied just before one).
    auto& m = *impl_;
    const btTransform& chassis = vehicle_->getChassisWorldTransform();
    const uint64_t step = world_->stepCount();
    const bool same = m.asked && m.askedStep == step &&
                      std::memcmp(&m.askedChassis, &chassis, sizeof chassis) == 0;
    m.asked = true;
    m.askedStep = step;
    m.askedChassis = chassis;
    return same;
}

size_t RaycastCar::attachedWheelCount() const {
    size_t n = 0;
    for (const auto& w : wheels_) n += w.btIndex >= 0 ? 1 : 0;
    return n;
}

bool RaycastCar::RemoveWheel(size_t i, Pose& pose, Vector3& velocity) {
    if (!vehicle_ || !wheelAttached(i)) return false;
    // Pose and velocity are taken first: once btIndex is -1, WheelPose() no longer asks Bullet.
    pose = WheelPose(i);
    velocity = chassis_->PointVelocity(pose.position);
    int idx = wheels_[i].btIndex;
    // Keep the order of the remaining wheels: shift instead of swapping with the last.
    auto& arr = vehicle_->m_wheelInfo;
    // Taking out wheel 1 of four moves Bullet's entries 2 and 3 down to 1 and 2; the loop below
    // lowers the matching btIndex values, or they would point at the wrong wheel.
    for (int k = idx; k + 1 < arr.size(); ++k) arr[k] = arr[k + 1];
    arr.pop_back();
    wheels_[i].btIndex = -1;
    wheels_[i].lastPose = pose;
    for (auto& w : wheels_)
        if (w.btIndex > idx) --w.btIndex;
    return true;
}

// The new body belongs to the world, and starts with the velocity the chassis had at the wheel's
// position.
Body* RaycastCar::DetachWheel(size_t i) {
    Pose pose;
    Vector3 vel;
    if (!RemoveWheel(i, pose, vel)) return nullptr;
    const auto& desc = wheels_[i].desc;
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.mass = desc.mass;
    d.pose = pose;
    d.shapes = {ShapeDesc::Cylinder(desc.radius, desc.width * 0.5f)};
    Body* b = world_->AddBody(d);
    b->velocity(vel);
    return b;
}

}  // namespace wy
