/*
 * Ties the components to one physics world that is made on first use. A solid collider below an
 * enabled Rigidbody becomes a part of that body's compound; any other collider gets a body of its
 * own. Each fixed step carries changed transforms and shapes into the world, advances it, writes
 * the bodies' poses back to their transforms and then calls the trigger and collision handlers.
 * Components queue themselves when something changes, so a step looks only at those. The lists
 * hold raw pointers, so a component has to leave them when it is released.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Prefetch.h"
#include "platform/Time.h"

namespace wy {

// The world of one engine run and the components that take part in it.
struct PhysicsRuntime {
    PhysicsWorld world;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;  // those with a body of their own
    std::vector<Collider*> moved;      // those whose pose may have changed since the last step
    // Swapped with `moved` at the start of the pass, so whatever is queued meanwhile waits for the
    // next step.
    std::vector<Collider*> movedNow;
    std::vector<Rigidbody*> pending;  // bodies with something to apply before the next step
    std::vector<Rigidbody*> pendingNow;
    std::vector<Body*> changed;
    std::vector<Rigidbody*> changedBodies;
    Connection step;

    // Lists in no order of their own: each item keeps its place (`index`), so one leaves in
    // constant time, the last item taking its place. The step sorts what it reads by the place
    // in the list of all bodies or colliders.
    template <typename T>
    static void Add(std::vector<T*>& list, T* item, size_t T::*index = &T::listIndex_) {
        item->*index = list.size();
        list.push_back(item);
    }
    template <typename T>
    static void Remove(std::vector<T*>& list, T* item, size_t T::*index = &T::listIndex_) {
        size_t i = item->*index;
        // An item that is in no list has index -1, the largest size_t, so removing it twice does
        // nothing.
        if (i >= list.size() || list[i] != item) return;
        // Removing A from [A, B, C] leaves [C, B] with C's index set to 0. The item's own index is
        // cleared last, because it may itself be the last item.
        list[i] = list.back();
        list[i]->*index = i;
        list.pop_back();
        item->*index = static_cast<size_t>(-1);
    }

    static void InListOrder(std::vector<Rigidbody*>& list) {
        std::sort(list.begin(), list.end(), [](const Rigidbody* a, const Rigidbody* b) {
            return a->listIndex_ < b->listIndex_;
        });
    }

    // Objects go in the order they were made, and so do their bodies in this list (each one
    // that goes leaves the last in its place, behind those still to go). While the body at i
    // goes, the memory of those after it in a long list is asked for, a link further along the
    // way for each removal nearer it comes, so each link is read once the one before it is in.
    void AheadOfRelease(size_t i) const {
        constexpr size_t kSteps = 2 + PhysicsWorld::kRemovalAheadSteps;
        if (bodies.size() < 4096 || i >= bodies.size()) return;
        for (size_t s = 0; s < kSteps; ++s) {
            // s = 0 looks furthest ahead, at i + kSteps, and the last s at i + 1. As i advances,
            // one body passes through the values of s in rising order.
            const size_t at = i + kSteps - s;
            if (at >= bodies.size()) continue;
            // At s = 0 only the pointer is used; body_ is read from s = 1 on, when the Rigidbody
            // was asked for one removal earlier.
            const Rigidbody* rb = bodies[at];
            if (s == 0) {
                PrefetchSpan(rb, sizeof(Rigidbody));
            } else if (const Body* b = rb->body_; b && s == 1) {
                PrefetchSpan(b, sizeof(Body));
            } else if (b) {
                world.AheadOfRemoval(b, static_cast<int>(s) - 2);
            }
        }
    }

    void Step(float dt) {
        // Only bodies with something to apply (a moved transform, shapes to rebuild, a group to
        // go back to) are looked at, in the order of the list.
        pendingNow.swap(pending);
        InListOrder(pendingNow);
        // Cleared before any PreStep runs, or Pending would take the body for queued already and
        // not add it to the new list.
        for (auto* b : pendingNow) b->pending_ = false;
        for (auto* b : pendingNow) {
            b->PreStep();
            // A body still counting down its ignored collisions has to be seen again next step
            // even if nothing else changes.
            if (b->ignoreSteps_ > 0 || b->dirty_) b->Pending();
        }
        pendingNow.clear();
        // Only colliders whose transform changed are looked at, in the order of the list.
        movedNow.swap(moved);
        std::sort(movedNow.begin(), movedNow.end(), [](const Collider* a, const Collider* b) {
            return a->listIndex_ < b->listIndex_;
        });
        for (auto* c : movedNow) {
            c->moved_ = false;
            c->PreStep();
        }
        movedNow.clear();
        world.Step(dt);
        // Only bodies the step may have moved: every other one slept through it untouched.
        world.ChangedBodies(changed);
        changedBodies.clear();
        for (Body* b : changed) {
            auto* owner = static_cast<PhysicsOwner*>(b->user);
            Rigidbody* rb = owner ? owner->OwnerRigidbody() : nullptr;
            // Passes only where b is the rigidbody's own body, since PostStep reads the pose from
            // body_.
            if (rb && rb->body_ == b) changedBodies.push_back(rb);
        }
        InListOrder(changedBodies);
        for (auto* b : changedBodies) b->PostStep();
        // Runs after every PostStep, so handlers see all transforms as the step left them.
        Dispatch();
    }
    void Dispatch();
};

namespace {

// Weak, so it does not keep the world alive: the driver and the components that use the world hold
// the strong references.
std::weak_ptr<PhysicsRuntime> g_runtime;

// Lives on a surviving object so the world ends with the engine run.
class PhysicsDriver : public Component {
  public:
    std::shared_ptr<PhysicsRuntime> rt;
    void OnDestroy() override {
        if (!rt) return;
        rt->step.Disconnect();
        // Once this is reset, the next call of Runtime makes a new world, even if some component
        // still holds the old one.
        if (g_runtime.lock() == rt) g_runtime.reset();
        rt.reset();
    }
};

std::shared_ptr<PhysicsRuntime> Runtime() {
    if (auto rt = g_runtime.lock()) return rt;
    auto rt = std::make_shared<PhysicsRuntime>();
    // The runtime owns the connection, so a strong pointer in the callback could make the two keep
    // each other alive.
    std::weak_ptr<PhysicsRuntime> weak = rt;
    rt->step = Engine::AddFixedSystem([weak](float dt) {
        if (auto r = weak.lock()) r->Step(dt);
    });
    g_runtime = rt;
    GameObject* go = GameObject::Create("Physics");
    DontDestroyOnLoad(go);
    go->AddComponent<PhysicsDriver>()->rt = rt;
    return rt;
}

// Multiplies the scales up the parents axis by axis, leaving rotations between them out of
// account. Own scale 2 under a parent of -1.5 gives 3, as signs are dropped at the end.
Vector3 LossyScale(const Transform& t) {
    Vector3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        Vector3 ps = p->localScale();
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Calls fn on every enabled component of an active object.
template <typename F>
void Deliver(GameObject& go, F&& fn) {
    if (go.IsDestroying() || !go.activeInHierarchy()) return;
    // Goes by index and reads the size anew each round, because a handler may add components and
    // move the storage under an iterator.
    for (size_t i = 0; i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        if (c->IsDestroying() || !c->enabled()) continue;
        fn(*c);
    }
}

// The objects that hear about a collider: its own, and its body's when that is another.
template <typename F>
void DeliverAround(Collider& c, F&& fn) {
    Deliver(c.gameObject(), fn);
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
        Deliver(rb->gameObject(), fn);
}

Collision Side(const ContactEvent& e, bool forA, Collider* self, Collider* other) {
    Collision c;
    c.collider = other;
    c.thisCollider = self;
    c.rigidbody = other->attachedRigidbody();
    c.gameObject = c.rigidbody ? &c.rigidbody->gameObject() : &other->gameObject();
    // The event's impulse and normals are used as they stand for side A and negated for side B.
    // Relative velocity goes the other way: negated for A, as it stands for B.
    float sign = forA ? 1.0f : -1.0f;
    c.impulse = e.impulse * sign;
    c.impulseMagnitude = e.impulseMagnitude;
    c.relativeVelocity = e.relativeVelocity * -sign;
    c.contactCount = e.pointCount;
    for (int i = 0; i < e.pointCount; ++i) {
        const auto& p = e.points[static_cast<size_t>(i)];
        c.contacts[static_cast<size_t>(i)] = {p.point, p.normal * sign, p.separation};
    }
    return c;
}

}  // namespace

// Each event is told to both sides. A handler on the first side may remove either body, so both
// are checked again before the second side hears of it.
void PhysicsRuntime::Dispatch() {
    const auto& te = world.triggerEvents();
    for (size_t i = 0; i < te.size(); ++i) {
        const TriggerEvent e = te[i];
        if (e.sensor->removed() || e.other->removed()) continue;
        // A trigger has a body of its own with a single shape, hence part 0.
        Collider* cs = Physics::ColliderOf(e.sensor, 0);
        Collider* co = Physics::ColliderOf(e.other, e.otherPart);
        if (!cs || !co) continue;
        DeliverAround(
            *cs, [&](Component& c) { e.enter ? c.OnTriggerEnter(*co) : c.OnTriggerExit(*co); });
        if (e.sensor->removed() || e.other->removed()) continue;
        DeliverAround(
            *co, [&](Component& c) { e.enter ? c.OnTriggerEnter(*cs) : c.OnTriggerExit(*cs); });
    }
    const auto& ce = world.contactEvents();
    for (size_t i = 0; i < ce.size(); ++i) {
        const ContactEvent& e = ce[i];
        if (e.a->removed() || e.b->removed()) continue;
        Collider* ca = Physics::ColliderOf(e.a, e.partA);
        Collider* cb = Physics::ColliderOf(e.b, e.partB);
        if (!ca || !cb) continue;
        Collision forA = Side(e, true, ca, cb);
        DeliverAround(*ca, [&](Component& c) { c.OnCollisionEnter(forA); });
        if (e.a->removed() || e.b->removed()) continue;
        Collision forB = Side(e, false, cb, ca);
        DeliverAround(*cb, [&](Component& c) { c.OnCollisionEnter(forB); });
    }
}

// ---- Collider -----------------------------------------------------------------------------

const std::string& Collider::tag() const {
    return gameObject().tag;
}

void Collider::isTrigger(bool value) {
    if (value == isTrigger_) return;
    isTrigger_ = value;
    // Being a trigger decides whether the collider is a part of a rigidbody or has its own body,
    // so it has to be bound anew.
    if (live_) Bind();
}

void Collider::triggersOnly(bool value) {
    if (value == triggersOnly_) return;
    triggersOnly_ = value;
    if (live_ && isTrigger_) Bind();
}

void Collider::Refresh() {
    if (!live_) return;
    // Attached without a body of its own means a part of the rigidbody's compound, which is
    // rebuilt in the next step. A trigger that follows a rigidbody has both and is bound again at
    // once.
    if (attached_ && !body_) {
        attached_->dirty_ = true;
        attached_->Pending();
    } else
        Bind();
}

Pose Collider::WorldPose() const {
    const Transform& t = transform();
    return {t.TransformPoint(center_), t.rotation()};
}

void Collider::center(Vector3 value) {
    center_ = value;
    Moved();
}

void Collider::Moved() {
    // Colliders without their own body are not queued here, and the flag keeps one from entering
    // the list twice.
    if (!body_ || moved_) return;
    moved_ = true;
    PhysicsRuntime::Add(rt_->moved, this, &Collider::movedIndex_);
}

// Gives the shape in world space when `frame` is null, otherwise relative to the frame's position
// and rotation. The frame's scale is not divided out, because the shape already has the full scale
// worked into its size.
ShapeDesc Collider::ShapeIn(const Transform* frame) const {
    ShapeDesc s = LocalShape(LossyScale(transform()));
    Pose w = WorldPose();
    if (!frame) {
        s.center = w.position;
        s.rotation = w.rotation;
        return s;
    }
    Quaternion inv = frame->rotation().Inverse();
    // A frame at (10, 0, 0) without rotation and a collider at (12, 0, 0) give (2, 0, 0).
    s.center = inv * (w.position - frame->position());
    s.rotation = (inv * w.rotation).normalized();
    return s;
}

void Collider::OnEnable() {
    live_ = true;
    Bind();
}
void Collider::OnDisable() {
    live_ = false;
    Unbind();
}
void Collider::OnDestroy() {
    live_ = false;
    Unbind();
}

// Ends in one of three ways: a solid collider under a live rigidbody joins its parts, a trigger
// under one gets a kinematic body that follows it, and a collider with no rigidbody above gets a
// static body. It undoes the earlier binding first, so it can be called at any time.
void Collider::Bind() {
    Unbind();
    if (!live_ || IsDestroying() || !isActiveAndEnabled()) return;
    if (!rt_) rt_ = Runtime();
    Rigidbody* rb = nullptr;
    for (const Transform* t = &transform(); t && !rb; t = t->parent()) {
        // The nearest rigidbody wins, but one without a body is passed over and the search climbs
        // on. Release relies on this.
        auto* r = t->gameObject().GetComponent<Rigidbody>();
        if (r && r->body_ && r->isActiveAndEnabled()) rb = r;
    }
    attached_ = rb;
    if (rb && !isTrigger_) {
        rb->Attach(this);
        return;
    }
    if (rb) rb->followers_.push_back(this);
    BodyDesc d;
    d.kind = rb ? BodyKind::Kinematic : BodyKind::Static;
    d.sensor = isTrigger_;
    d.sensorsOnly = triggersOnly_;
    d.pose = WorldPose();
    d.shapes = {LocalShape(LossyScale(transform()))};
    // Readers cast `user` back to PhysicsOwner*, so that exact pointer type has to go in.
    d.user = static_cast<PhysicsOwner*>(this);
    d.group = rb;
    body_ = rt_->world.AddBody(d);
    // What the body was made with is noted, so the first PreStep does not take it for a move.
    lastPose_ = d.pose;
    seenStamp_ = transform().changeStamp();
    seenCenter_ = center_;
    PhysicsRuntime::Add(rt_->colliders, this);
    transform().AddWatch(this);
}

void Collider::Unbind() {
    if (body_) {
        transform().RemoveWatch(this);
        // Has to leave the queue before body_ goes, since PreStep uses body_ unchecked.
        if (moved_) {
            PhysicsRuntime::Remove(rt_->moved, this, &Collider::movedIndex_);
            moved_ = false;
        }
        rt_->world.RemoveBody(body_);
        body_ = nullptr;
        PhysicsRuntime::Remove(rt_->colliders, this);
        if (attached_) std::erase(attached_->followers_, this);
    } else if (attached_) {
        attached_->Detach(this);
    }
    attached_ = nullptr;
}

void Collider::PreStep() {
    // Called only when the transform or the centre changed; a move back to the same pose is not
    // passed on.
    const uint64_t stamp = gameObject().transform().changeStamp();
    if (stamp == seenStamp_ && center_ == seenCenter_) return;
    seenStamp_ = stamp;
    seenCenter_ = center_;
    Pose p = WorldPose();
    if (p.position == lastPose_.position && p.rotation == lastPose_.rotation) return;
    // Only a trigger riding on a rigidbody is kinematic here; a static body is placed directly.
    // Just the pose is passed on, so a new size or scale needs Refresh.
    if (body_->kind() == BodyKind::Kinematic)
        body_->MoveTo(p);
    else
        body_->SetPose(p);
    lastPose_ = p;
}

ShapeDesc BoxCollider::LocalShape(Vector3 scale) const {
    return ShapeDesc::Box({std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                           std::fabs(size.z * scale.z) * 0.5f});
}

ShapeDesc SphereCollider::LocalShape(Vector3 scale) const {
    // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 2, 3) gives
    // 1.5.
    return ShapeDesc::Sphere(std::fabs(radius) * std::max({scale.x, scale.y, scale.z}));
}

ShapeDesc CylinderCollider::LocalShape(Vector3 scale) const {
    // The cylinder's axis is x: width scales with x and is halved, while the radius takes the
    // larger of y and z.
    return ShapeDesc::Cylinder(std::fabs(radius) * std::max(scale.y, scale.z),
                               std::fabs(width * scale.x) * 0.5f);
}

// ---- Rigidbody ----------------------------------------------------------------------------

void Rigidbody::OnEnable() {
    if (body_) return;
    if (!rt_) rt_ = Runtime();
    BodyDesc d;
    d.kind = kinematic_ ? BodyKind::Kinematic : BodyKind::Dynamic;
    d.mass = mass_;
    d.pose = {transform().position(), transform().rotation()};
    d.linearDamping = drag_;
    d.angularDamping = angularDrag_;
    d.useGravity = useGravity_;
    d.user = static_cast<PhysicsOwner*>(this);
    d.group = this;
    // body_ has to be set before the colliders are bound below, as Bind skips a rigidbody without
    // one.
    body_ = rt_->world.AddBody(d);
    lastPose_ = d.pose;
    seenStamp_ = transform().changeStamp();
    asleep_ = false;
    PhysicsRuntime::Add(rt_->bodies, this);
    transform().AddWatch(this);
    // Colliders already live below this object now ride on it (unless a nearer body holds them).
    for (auto* c : gameObject().GetComponentsInChildren<Collider>())
        if (c->live_ && c->attached_ != this) c->Bind();
    // Done now instead of in the next step, so the body has its shapes as soon as it is enabled.
    Rebuild();
    if (hasPendingVelocity_) {
        body_->velocity(pendingVelocity_);
        hasPendingVelocity_ = false;
    }
}

void Rigidbody::OnDisable() {
    Release();
}
void Rigidbody::OnDestroy() {
    Release();
}

// Takes the body out of the world and finds its colliders a new home: the next rigidbody up, or a
// body of their own.
void Rigidbody::Release() {
    if (!body_) return;
    // Needs listIndex_, so it comes before the removal from the list.
    rt_->AheadOfRelease(listIndex_);
    auto parts = std::move(parts_);
    parts_.clear();
    shapeParts_.clear();
    rt_->world.RemoveBody(body_);
    // Cleared before the colliders are bound again, or Bind would find this rigidbody and attach
    // them to it once more.
    body_ = nullptr;
    PhysicsRuntime::Remove(rt_->bodies, this);
    transform().RemoveWatch(this);
    if (pending_) {
        PhysicsRuntime::Remove(rt_->pending, this, &Rigidbody::pendingIndex_);
        pending_ = false;
    }
    auto rebind = [](Collider* c) {
        // Without this, the Unbind inside Bind would call Detach on the rigidbody being released.
        c->attached_ = nullptr;
        if (c->live_ && !c->IsDestroying() && !c->gameObject().IsDestroying()) c->Bind();
    };
    for (auto* c : parts) rebind(c);
    // Triggers that followed this body, in the order of the world's list.
    auto followers = std::move(followers_);
    followers_.clear();
    // Bodies are made again below in this order, and Unbind changes the indices as it goes, so the
    // sorting comes first.
    std::sort(followers.begin(), followers.end(),
              [](const Collider* a, const Collider* b) { return a->listIndex_ < b->listIndex_; });
    for (auto* c : followers) {
        // A follower has a body of its own, which has to go even when rebind finds the collider
        // being destroyed and does not bind it.
        c->Unbind();
        rebind(c);
    }
}

void Rigidbody::Attach(Collider* c) {
    parts_.push_back(c);
    // Only marks the shapes as out of date, so several colliders attached between two steps cost a
    // single rebuild.
    dirty_ = true;
    Pending();
}

void Rigidbody::Detach(Collider* c) {
    parts_.erase(std::remove(parts_.begin(), parts_.end(), c), parts_.end());
    dirty_ = true;
    Pending();
}

void Rigidbody::Pending() {
    if (pending_ || !body_) return;
    pending_ = true;
    PhysicsRuntime::Add(rt_->pending, this, &Rigidbody::pendingIndex_);
}

void Rigidbody::Rebuild() {
    if (!body_) return;
    std::vector<ShapeDesc> shapes;
    shapes.reserve(parts_.size());
    for (auto* c : parts_) shapes.push_back(c->ShapeIn(&transform()));
    // Part numbers in events and ray hits refer to the shapes the body has now. parts_ may change
    // before the next rebuild, so the matching order is kept apart.
    shapeParts_ = parts_;
    body_->SetShapes(shapes);
    dirty_ = false;
}

Collider* Rigidbody::ColliderAt(int part) {
    if (shapeParts_.empty()) return nullptr;
    // A negative part counts as 0 and one past the end falls back to the first collider: with
    // three parts, part 7 gives part 0.
    auto i = static_cast<size_t>(std::max(part, 0));
    return i < shapeParts_.size() ? shapeParts_[i] : shapeParts_.front();
}

void Rigidbody::IgnoreCollisionsWith(const Rigidbody* other, float seconds) {
    if (!body_ || !other || other == this) return;
    // A count of PreStep calls: 0.05 s at a fixed step of 0.02 s is 2.5, rounded up to 3. Zero or
    // negative seconds give 1.
    ignoreSteps_ = std::max(1, static_cast<int>(std::ceil(seconds / Time::fixedDeltaTime())));
    // Only this body changes group; PreStep gives it back its own when the count reaches 0.
    body_->SetGroup(other);
    Pending();
}

void Rigidbody::PreStep() {
    if (dirty_) Rebuild();
    if (ignoreSteps_ > 0 && --ignoreSteps_ == 0) {
        body_->SetGroup(this);
    }
    const uint64_t stamp = transform().changeStamp();
    // PostStep stores the stamp of its own write, so only a change made since then gets past this
    // line.
    if (stamp == seenStamp_) return;
    seenStamp_ = stamp;
    Pose p{transform().position(), transform().rotation()};
    if (p.position == lastPose_.position && p.rotation == lastPose_.rotation) return;
    if (kinematic_)
        body_->MoveTo(p);
    else
        body_->SetPose(p);
    lastPose_ = p;
}

void Rigidbody::PostStep() {
    // A kinematic body takes its pose from the transform, never the reverse.
    if (kinematic_) return;
    // A body that slept through the whole step did not move.
    const bool asleep = !body_->awake();
    // The step in which a body falls asleep is still written back once; after that it is skipped
    // until it wakes.
    if (asleep && asleep_) return;
    asleep_ = asleep;
    Pose p = body_->pose();
    Transform& t = transform();
    t.SetPositionAndRotation(p.position, p.rotation);
    // Read back from the transform instead of copied from p, because going through a parent's
    // transform may round the values, and PreStep compares exactly.
    lastPose_ = {t.position(), t.rotation()};
    seenStamp_ = t.changeStamp();
}

void Rigidbody::mass(float value) {
    // A zero, negative or non-finite mass is ignored and the old one stays.
    if (!std::isfinite(value) || value <= 0) return;
    mass_ = value;
    if (body_) body_->SetMass(value);
}
void Rigidbody::isKinematic(bool value) {
    if (value == kinematic_) return;
    kinematic_ = value;
    if (body_) {
        body_->SetKind(value ? BodyKind::Kinematic : BodyKind::Dynamic);
        // The body takes up the transform's present pose as it changes kind.
        body_->SetPose({transform().position(), transform().rotation()});
    }
}
void Rigidbody::useGravity(bool value) {
    useGravity_ = value;
    if (body_) body_->SetGravityEnabled(value);
}
void Rigidbody::drag(float value) {
    drag_ = std::clamp(value, 0.0f, 1.0f);
    if (body_) body_->SetDamping(drag_, angularDrag_);
}
void Rigidbody::angularDrag(float value) {
    angularDrag_ = std::clamp(value, 0.0f, 1.0f);
    if (body_) body_->SetDamping(drag_, angularDrag_);
}
Vector3 Rigidbody::velocity() const {
    return body_ ? body_->velocity() : pendingVelocity_;
}
void Rigidbody::velocity(Vector3 v) {
    if (body_) {
        body_->velocity(v);
    } else {
        // Kept until OnEnable makes the body. Angular velocity, forces and impulses are dropped
        // when there is no body.
        pendingVelocity_ = v;
        hasPendingVelocity_ = true;
    }
}
Vector3 Rigidbody::angularVelocity() const {
    return body_ ? body_->angularVelocity() : Vector3{};
}
void Rigidbody::angularVelocity(Vector3 v) {
    if (body_) body_->angularVelocity(v);
}
Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    return body_ ? body_->PointVelocity(worldPoint) : Vector3{};
}
void Rigidbody::AddForce(Vector3 force) {
    if (body_) body_->AddForce(force);
}
void Rigidbody::AddImpulse(Vector3 impulse) {
    if (body_) body_->AddImpulse(impulse);
}
void Rigidbody::AddImpulseAtPosition(Vector3 impulse, Vector3 worldPoint) {
    if (body_) body_->AddImpulse(impulse, worldPoint);
}
void Rigidbody::MovePosition(Vector3 p) {
    // Writes the transform only; the next PreStep carries it to the body, with MoveTo if kinematic
    // and SetPose if dynamic.
    transform().position(p);
}
void Rigidbody::MoveRotation(Quaternion q) {
    transform().rotation(q.normalized());
}

// ---- Physics ------------------------------------------------------------------------------

PhysicsWorld& Physics::World() {
    // Makes the world if there is none, so even reading gravity does; HasWorld asks without making
    // one.
    return Runtime()->world;
}
bool Physics::HasWorld() {
    return !g_runtime.expired();
}
Vector3 Physics::gravity() {
    return World().gravity();
}
void Physics::gravity(Vector3 g) {
    World().gravity(g);
}

Collider* Physics::ColliderOf(const Body* body, int part) {
    if (!body || !body->user) return nullptr;
    return static_cast<PhysicsOwner*>(body->user)->ColliderAt(part);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      bool hitTriggers) {
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    RayHit h;
    // The cap keeps the end point finite when maxDistance is infinite.
    if (!World().Raycast(origin, origin + dir * std::min(maxDistance, 1e6f), h, hitTriggers))
        return false;
    hit.collider = ColliderOf(h.body, h.part);
    hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    // A body without an owner fills in the point and distance but still counts as no hit.
    return hit.collider != nullptr;
}

}  // namespace wy
