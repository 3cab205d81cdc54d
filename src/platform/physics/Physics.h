#pragma once
// Physics as components: Rigidbody, colliders (box, sphere, cylinder; solid or trigger), the
// collision report, and ray tests. The world steps once per fixed step, after FixedUpdate;
// trigger and collision callbacks reach the components of the objects involved right after.
//
// A solid collider belongs to the nearest enabled Rigidbody on its object or above it and moves
// with it; without one it is static. A trigger is a volume of its own that follows its
// Rigidbody, if any. Moving the transform of a body (a respawn, a tween) teleports the body.

#include <array>
#include <memory>
#include <vector>

#include "platform/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace wy {

class Rigidbody;
class Collider;
struct PhysicsRuntime;

// What Body::user points at for bodies made by components.
class PhysicsOwner {
  public:
    virtual ~PhysicsOwner() = default;
    virtual Collider* ColliderAt(int part) = 0;
    virtual Rigidbody* OwnerRigidbody() = 0;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // pointing at this side
    float separation = 0;
};

// The start of a contact, as one side sees it.
struct Collision {
    Collider* collider = nullptr;      // the other side's collider
    Rigidbody* rigidbody = nullptr;    // the other side's body (null for static things)
    GameObject* gameObject = nullptr;  // the other side's object (its body's when it has one)
    Collider* thisCollider = nullptr;
    Vector3 impulse;             // the solver's impulse on this side in the first step
    float impulseMagnitude = 0;  // sum of the normal impulses at the contact points
    Vector3 relativeVelocity;    // of the other side against this one, before the contact
    int contactCount = 0;
    std::array<ContactPoint, 4> contacts{};
};

class Collider : public Component, public PhysicsOwner, private Transform::Watcher {
  public:
    // The shape's centre in the object's space; a trigger or a static solid follows a change at
    // the next step, a part of a body at its next Refresh.
    Vector3 center() const { return center_; }
    void center(Vector3 value);

    bool isTrigger() const { return isTrigger_; }
    void isTrigger(bool value);
    // A trigger that meets other triggers only: solid colliders pass through it untested, so it
    // reports no enter or exit for them.
    bool triggersOnly() const { return triggersOnly_; }
    void triggersOnly(bool value);
    // The tag of the collider's own object.
    const std::string& tag() const;
    Rigidbody* attachedRigidbody() const { return attached_; }
    // Applies changed fields (size, center, radius) to the simulation.
    void Refresh();

    // World pose of the shape's centre.
    Pose WorldPose() const;
    // The shape in the given frame (world when null), scaled by the transforms.
    ShapeDesc ShapeIn(const Transform* frame) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Collider* ColliderAt(int) override { return this; }
    Rigidbody* OwnerRigidbody() override { return attached_; }

  protected:
    explicit Collider(bool trigger = false) : isTrigger_(trigger) {}
    virtual ShapeDesc LocalShape(Vector3 scale) const = 0;

  private:
    friend class Rigidbody;
    friend struct PhysicsRuntime;
    void Bind();
    void Unbind();
    void PreStep();
    void TransformChanged() override { Moved(); }
    void Moved();  // the world pose may have changed: looked at in the next step

    Vector3 center_;
    bool isTrigger_ = false;
    bool triggersOnly_ = false;
    bool live_ = false;
    bool moved_ = false;                           // in the runtime's list of colliders to look at
    size_t movedIndex_ = static_cast<size_t>(-1);  // its place there
    Rigidbody* attached_ = nullptr;
    Body* body_ = nullptr;  // own body: a trigger or a static solid
    std::shared_ptr<PhysicsRuntime> rt_;
    size_t listIndex_ = static_cast<size_t>(-1);
    Pose lastPose_;
    uint64_t seenStamp_ = 0;  // the transform's change stamp when lastPose_ was taken
    Vector3 seenCenter_;
};

class BoxCollider : public Collider {
  public:
    BoxCollider() = default;
    explicit BoxCollider(Vector3 size_, bool trigger = false) : Collider(trigger), size(size_) {}
    Vector3 size{1, 1, 1};

  protected:
    ShapeDesc LocalShape(Vector3 scale) const override;
};

class SphereCollider : public Collider {
  public:
    SphereCollider() = default;
    explicit SphereCollider(float r, bool trigger = false) : Collider(trigger), radius(r) {}
    float radius = 0.5f;

  protected:
    ShapeDesc LocalShape(Vector3 scale) const override;
};

// A cylinder lying along the object's x axis, like a wheel on its axle.
class CylinderCollider : public Collider {
  public:
    CylinderCollider() = default;
    CylinderCollider(float r, float w) : radius(r), width(w) {}
    float radius = 0.5f;
    float width = 0.3f;

  protected:
    ShapeDesc LocalShape(Vector3 scale) const override;
};

class Rigidbody : public Component, public PhysicsOwner, private Transform::Watcher {
  public:
    Rigidbody() = default;
    explicit Rigidbody(float mass, bool kinematic = false) : mass_(mass), kinematic_(kinematic) {}

    float mass() const { return mass_; }
    void mass(float value);
    bool isKinematic() const { return kinematic_; }
    void isKinematic(bool value);
    bool useGravity() const { return useGravity_; }
    void useGravity(bool value);
    float drag() const { return drag_; }
    void drag(float value);
    float angularDrag() const { return angularDrag_; }
    void angularDrag(float value);

    Vector3 velocity() const;
    void velocity(Vector3 v);
    Vector3 angularVelocity() const;
    void angularVelocity(Vector3 v);
    Vector3 GetPointVelocity(Vector3 worldPoint) const;
    void AddForce(Vector3 force);
    void AddImpulse(Vector3 impulse);
    void AddImpulseAtPosition(Vector3 impulse, Vector3 worldPoint);
    // Kinematic bodies: go there during the next step, pushing what is in the way.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);
    // Passes through `other` for a while: a piece breaking off its vehicle must not be
    // flung by the body it was part of.
    void IgnoreCollisionsWith(const Rigidbody* other, float seconds);

    // The simulated body (null while disabled).
    Body* body() const { return body_; }
    const PoolVector<Collider*>& colliders() const { return parts_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Collider* ColliderAt(int part) override;
    Rigidbody* OwnerRigidbody() override { return this; }

  private:
    friend class Collider;
    friend struct PhysicsRuntime;
    void Attach(Collider* c);
    void Detach(Collider* c);
    void Rebuild();
    void Release();
    void PreStep();
    void PostStep();
    void TransformChanged() override { Pending(); }
    void Pending();  // the next step's PreStep has something to look at

    float mass_ = 1;
    bool kinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    Body* body_ = nullptr;
    // In the block pool, so destroying a body frees nothing through malloc.
    PoolVector<Collider*> parts_;       // solid colliders riding on this body
    PoolVector<Collider*> shapeParts_;  // the same, in the order of the body's shapes
    PoolVector<Collider*> followers_;   // triggers with a body of their own that follow this
    bool dirty_ = false;
    bool asleep_ = false;     // the body slept through the last step
    uint64_t seenStamp_ = 0;  // the transform's change stamp when lastPose_ was taken
    int ignoreSteps_ = 0;
    bool pending_ = false;  // in the runtime's list of bodies to look at before the next step
    size_t pendingIndex_ = static_cast<size_t>(-1);  // its place there
    Vector3 pendingVelocity_;
    bool hasPendingVelocity_ = false;
    std::shared_ptr<PhysicsRuntime> rt_;
    size_t listIndex_ = static_cast<size_t>(-1);
    Pose lastPose_;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

class Physics {
  public:
    // The world of the running engine, made on first use.
    static PhysicsWorld& World();
    static bool HasWorld();
    static Vector3 gravity();
    static void gravity(Vector3 g);
    // The closest solid collider along the ray (triggers only when asked).
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = 10000, bool hitTriggers = false);
    static Collider* ColliderOf(const Body* body, int part);
};

}  // namespace wy
