#pragma once
// The rigid-body world over Bullet: bodies made of simple shapes, trigger volumes (sensors) that
// report enter and exit once per overlap, contact reports carrying the solver's impulse, and ray
// tests. One Step is one fixed step; nothing here reads a clock, so a run repeats bit for bit.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"

class btCollisionObject;
class btRigidBody;
class btDiscreteDynamicsWorld;

namespace wy {

struct Pose {
    Vector3 position;
    Quaternion rotation;
};

struct ShapeDesc {
    enum class Kind { Box, Sphere, Cylinder };  // cylinders lie along x, like an axle
    Kind kind = Kind::Box;
    Vector3 center;
    Quaternion rotation;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box; cylinder uses x as half width
    float radius = 0.5f;                    // sphere and cylinder

    static ShapeDesc Box(Vector3 half, Vector3 center = {}, Quaternion rot = {}) {
        ShapeDesc s;
        s.halfExtents = half;
        s.center = center;
        s.rotation = rot;
        return s;
    }
    static ShapeDesc Sphere(float r, Vector3 center = {}) {
        ShapeDesc s;
        s.kind = Kind::Sphere;
        s.radius = r;
        s.center = center;
        return s;
    }
    static ShapeDesc Cylinder(float r, float halfWidth, Vector3 center = {}) {
        ShapeDesc s;
        s.kind = Kind::Cylinder;
        s.radius = r;
        s.halfExtents = {halfWidth, r, r};
        s.center = center;
        return s;
    }
};

// Static: never moves by itself. Dynamic: simulated. Kinematic: moved by its owner, pushes
// dynamic bodies out of the way.
enum class BodyKind { Static, Dynamic, Kinematic };

struct BodyDesc {
    BodyKind kind = BodyKind::Static;
    bool sensor = false;  // a trigger volume: overlaps are reported, nothing is pushed
    // A trigger volume that meets other trigger volumes only: solid bodies pass through it
    // unreported, their contacts with it never worked out. Their pairs and manifolds come and go
    // as before (empty), so everything else is simulated bit for bit as it would be.
    bool sensorsOnly = false;
    float mass = 1;  // dynamic bodies only
    Pose pose;
    std::vector<ShapeDesc> shapes;
    float friction = 0.8f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    bool useGravity = true;
    void* user = nullptr;
    const void* group = nullptr;  // bodies sharing a non-null group never meet (set it here)
};

class PhysicsWorld;

class Body {
  public:
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;
    ~Body();

    uint64_t id() const { return id_; }
    BodyKind kind() const { return kind_; }
    bool sensor() const { return sensor_; }
    bool sensorsOnly() const { return sensorsOnly_; }
    bool removed() const { return removed_; }
    bool moving() const { return kind_ != BodyKind::Static; }
    // False while the body sleeps (it rests and the simulation leaves it alone).
    bool awake() const;

    void* user = nullptr;
    const void* group = nullptr;

    Pose pose() const;
    // Teleports: no velocity is derived from the jump.
    void SetPose(const Pose& p);
    // Kinematic bodies: moves there over the next step, so what it meets is pushed along.
    void MoveTo(const Pose& p);

    Vector3 velocity() const;
    void velocity(Vector3 v);
    Vector3 angularVelocity() const;
    void angularVelocity(Vector3 v);
    // Linear velocity before the last step (what a collision in that step started from).
    Vector3 previousVelocity() const { return prevVelocity_; }
    Vector3 PointVelocity(Vector3 worldPoint) const;
    void AddForce(Vector3 f);
    void AddImpulse(Vector3 impulse, Vector3 worldPoint);
    void AddImpulse(Vector3 impulse);

    float mass() const { return mass_; }
    void SetMass(float mass);
    void SetKind(BodyKind kind);
    void SetGravityEnabled(bool on);
    void SetDamping(float linear, float angular);
    void SetFriction(float friction);
    // Keeps a dynamic body awake (vehicles, whose suspension must act every step).
    void SetNeverSleep(bool on);
    // Joins another group (takes the body out and back in so pairs are filtered afresh).
    void SetGroup(const void* g);
    // Replaces the shapes (the body keeps its identity, its velocity and its Bullet object).
    void SetShapes(const std::vector<ShapeDesc>& shapes);
    size_t shapeCount() const { return shapes_.size(); }

    btCollisionObject* object() const { return object_; }
    btRigidBody* rigid() const;  // null for sensors

  private:
    friend class PhysicsWorld;
    Body(PhysicsWorld& world, uint64_t id);
    void Build(const BodyDesc& d);
    void AddToWorld();
    void RemoveFromWorld();
    void ApplyMassProps();
    void Touched();  // woken or pushed: the next step looks at it

    PhysicsWorld& world_;
    uint64_t id_;
    size_t slot_ = 0;  // in the world's list of bodies
    BodyKind kind_ = BodyKind::Static;
    bool sensor_ = false;
    bool sensorsOnly_ = false;
    bool removed_ = false;
    bool inWorld_ = false;
    bool useGravity_ = true;
    bool neverSleep_ = false;
    bool wasAwake_ = true;  // awake when the last step began (statics never are)
    float mass_ = 1;
    Vector3 prevVelocity_;
    btCollisionObject* object_ = nullptr;
    struct Shapes;
    std::unique_ptr<Shapes> shapesImpl_;
    std::vector<ShapeDesc> shapes_;
};

// A trigger volume and another body (or another trigger) began or stopped overlapping.
// `otherPart` is the index of the other body's shape that touched it.
struct TriggerEvent {
    bool enter = true;
    Body* sensor = nullptr;
    Body* other = nullptr;
    int otherPart = 0;
};

struct ContactPointInfo {
    Vector3 point;   // on b
    Vector3 normal;  // from b towards a
    float separation = 0;
    float impulse = 0;
};

// Two bodies began touching. `impulse` is what the solver applied to `a` in that step.
struct ContactEvent {
    Body* a = nullptr;
    Body* b = nullptr;
    int partA = 0;
    int partB = 0;
    Vector3 impulse;
    float impulseMagnitude = 0;
    Vector3 relativeVelocity;  // of a against b, before the step
    int pointCount = 0;
    std::array<ContactPointInfo, 4> points{};
};

struct RayHit {
    Body* body = nullptr;
    int part = 0;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

class RaycastCar;

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Body* AddBody(const BodyDesc& desc);
    // Takes the body out at once; its memory lives until the next step so pointers held by
    // events being delivered stay valid. Its pending overlaps end without exit events. Dynamic
    // bodies it touched wake, so what rested on it falls (a trigger's going wakes nothing).
    void RemoveBody(Body* body);
    // A hint for removing many bodies one after another: asks for the memory that removing this
    // body will read, `step` links along the way from its Bullet object to its pair's contacts
    // (0: the object; kRemovalAheadSteps in all). Each step reads only what the step before it
    // asked for, so a caller asks for step s of the body a few removals nearer than step s - 1.
    // Changes nothing.
    static constexpr int kRemovalAheadSteps = 8;
    void AheadOfRemoval(const Body* body, int step) const;

    // One fixed step, then the trigger and contact events of that step.
    void Step(float dt);
    const std::vector<TriggerEvent>& triggerEvents() const;
    // The moving bodies the last step may have changed (each once, in no particular order):
    // every other one slept through it, untouched.
    void ChangedBodies(std::vector<Body*>& out) const;
    const std::vector<ContactEvent>& contactEvents() const;

    // Closest solid body along the segment (trigger volumes are skipped unless asked for).
    bool Raycast(Vector3 from, Vector3 to, RayHit& hit, bool hitSensors = false,
                 const void* ignoreGroup = nullptr) const;

    Vector3 gravity() const;
    void gravity(Vector3 g);
    size_t bodyCount() const;
    uint64_t stepCount() const;

    btDiscreteDynamicsWorld& bt();

  private:
    friend class Body;
    friend class RaycastCar;
    void CarCreated(RaycastCar* car);
    void CarGone(RaycastCar* car);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wy
