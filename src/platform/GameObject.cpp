/*
 * Keeps the object tree consistent: world poses are computed on demand by walking up parent links,
 * while activation flags, scene handles and watcher counts are stored per object and refreshed
 * when the tree changes. Pose setters convert world values to local ones, then stamp the transform
 * and tell watchers in its subtree. Component and the free functions mostly forward to Engine,
 * which does the scheduling and destruction. Objects made by Create are handed to the engine, so
 * the raw pointers returned here carry no ownership.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Log.h"

namespace wy {

// ---- Transform --------------------------------------------------------------------------

Vector3 Transform::position() const {
    Vector3 p = localPosition_;
    // Each step lifts p from one ancestor's space to the next in the order scale, rotate,
    // translate. With local x = 1 under an unrotated root parent at x = 5 with scale 2, the result
    // is 1 * 2 + 5 = 7.
    for (const Transform* t = parent_; t; t = t->parent_) {
        p = t->localRotation_ *
                Vector3{p.x * t->localScale_.x, p.y * t->localScale_.y, p.z * t->localScale_.z} +
            t->localPosition_;
    }
    return p;
}

void Transform::position(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    // Ancestors multiply on the left because the outer rotation applies after the inner one;
    // quaternion products do not commute.
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

void Transform::rotation(Quaternion q) {
    // Cancels the parent's world rotation so that rotation() composes back to q; normalizing keeps
    // rounding error from building up in the stored value.
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).normalized() : q;
    Touch();
}

Vector3 Transform::eulerAngles() const {
    return rotation().eulerAngles();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 s{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    Vector3 p = localRotation_ * s + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root down: the parent's space is entered first, then translation,
// rotation and scale are removed in reverse order.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 r = localRotation_.Inverse() * (p - localPosition_);
    // An axis scaled to almost zero has no inverse, so its coordinate becomes 0 instead of
    // infinity or NaN.
    auto safe = [](float v, float s) { return std::fabs(s) > 1e-8f ? v / s : 0.0f; };
    return {safe(r.x, localScale_.x), safe(r.y, localScale_.y), safe(r.z, localScale_.z)};
}

void Transform::AddWatch(Watcher* w) {
    if (!watchers_) watchers_ = std::make_unique<std::vector<Watcher*>>();
    watchers_->push_back(w);
    CountWatches(1);
}

// Takes out one registration per call, so a watcher added twice must be removed twice. An unknown
// watcher returns before the counts are touched, which keeps them equal to the lists.
void Transform::RemoveWatch(Watcher* w) {
    if (!watchers_) return;
    auto it = std::find(watchers_->begin(), watchers_->end(), w);
    if (it == watchers_->end()) return;
    watchers_->erase(it);
    CountWatches(-1);
}

// Every ancestor holds the total for its subtree, so a change must reach the root. The sum is made
// in 64 signed bits so that a negative delta subtracts: 3 with -2 gives 1.
void Transform::CountWatches(int delta) {
    for (Transform* t = this; t; t = t->parent_)
        t->subtreeWatches_ =
            static_cast<uint32_t>(static_cast<int64_t>(t->subtreeWatches_) + delta);
}

void Transform::NotifyWatchers() {
    if (watchers_)
        for (auto* w : *watchers_) w->TransformChanged();
    for (auto* c : children_)
        if (c->subtreeWatches_) c->NotifyWatchers();
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    Vector3 d = worldTarget - position();
    // A target at the transform's own position gives no direction to look in, so the rotation
    // stays as it was.
    if (d.sqrMagnitude() < 1e-12f) return;
    rotation(Quaternion::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    for (Transform* t = parent; t; t = t->parent_)
        if (t == this) return;  // no cycles
    // Activation and world pose depend on the ancestors, so they are read while the old parent is
    // still linked.
    bool wasActive = owner_.activeInHierarchy();
    Vector3 wp = position();
    Quaternion wr = rotation();
    const auto watched = static_cast<int>(subtreeWatches_);
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
        // The subtree's watchers leave the old ancestors' totals here and join the new ones below;
        // both calls carry the whole subtree's count, not just this transform's own.
        if (watched) parent_->CountWatches(-watched);
    }
    parent_ = parent;
    if (parent_ && watched) parent_->CountWatches(watched);
    // Must follow the parent change, so that watchers reading the world pose see the new chain.
    Touch();
    if (parent_) {
        parent_->children_.push_back(this);
        if (owner_.sceneHandle() != parent_->owner_.sceneHandle()) {
            // The whole subtree takes the new parent's scene. Detaching to no parent skips this,
            // so a new root stays in the scene it was in.
            std::vector<Transform*> stack{this};
            while (!stack.empty()) {
                auto* t = stack.back();
                stack.pop_back();
                t->owner_.scene_ = parent_->owner_.scene_;
                for (auto* c : t->children_) stack.push_back(c);
            }
        }
    }
    // Only position and rotation are restored. The local scale is untouched, so the world size can
    // still change under a scaled parent.
    if (worldPositionStays) {
        position(wp);
        rotation(wr);
    }
    owner_.RefreshActive();
    bool nowActive = owner_.activeInHierarchy();
    if (wasActive != nowActive) Engine::ObjectActivationChanged(&owner_, nowActive);
}

// For "a/b/c" this looks for a child "a" and searches it for "b/c". If the first "a" has no such
// path, later siblings of the same name are tried too.
Transform* Transform::Find(std::string_view childName) const {
    // Accepts a path "a/b/c" below this transform.
    auto slash = childName.find('/');
    std::string_view head = childName.substr(0, slash);
    for (auto* c : children_) {
        if (c->owner_.name == head) {
            if (slash == std::string_view::npos) return c;
            if (auto* found = c->Find(childName.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& ch = parent_->children_;
    return static_cast<int>(std::find(ch.begin(), ch.end(), this) - ch.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& ch = parent_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    // The index counts places among the remaining siblings, since this one is already out. With
    // four children, SetAsLastSibling passes 4, which clamps to 3, the end of the list.
    index = std::clamp(index, 0, static_cast<int>(ch.size()));
    ch.insert(ch.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// ---- Component --------------------------------------------------------------------------

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name;
}

void Component::enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    Engine::ComponentEnabledChanged(this, value);
}

RoutineId Component::StartRoutine(Routine routine) {
    return Engine::StartRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) {
    Engine::StopRoutine(this, id);
}
void Component::StopAllRoutines() {
    Engine::StopAllRoutines(this);
}

void Component::Invoke(const std::string& method, float delaySeconds) {
    // The -1 fills the place where InvokeRepeating passes its interval, marking a single call.
    Engine::AddInvoke(this, method, delaySeconds, -1);
}
void Component::InvokeRepeating(const std::string& method, float delaySeconds, float repeat) {
    Engine::AddInvoke(this, method, delaySeconds, repeat);
}
bool Component::IsInvoking(const std::string& method) const {
    // A null name, as in the overload without arguments, stands for any method; CancelInvoke
    // follows the same convention.
    return Engine::IsInvoking(this, &method);
}
bool Component::IsInvoking() const {
    return Engine::IsInvoking(this, nullptr);
}
void Component::CancelInvoke(const std::string& method) {
    Engine::CancelInvoke(this, &method);
}
void Component::CancelInvoke() {
    Engine::CancelInvoke(this, nullptr);
}

// ---- GameObject -------------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto go = std::allocate_shared<GameObject>(PoolAllocator<GameObject>(), std::move(name));
    GameObject* raw = go.get();
    raw->scene_ = Engine::ActiveSceneHandle();
    Engine::RegisterObject(std::move(go));
    // Passing false keeps the local pose, so the new object takes its place relative to the
    // parent. SetParent also moves it to the parent's scene and refreshes its active flag.
    if (parent) raw->transform_.SetParent(parent, false);
    return raw;
}

void GameObject::RefreshActive() {
    const Transform* p = transform_.parent();
    const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    // Descendants derive their flags from this one, so an unchanged value ends the walk here.
    if (now == activeInHierarchy_) return;  // nothing below changes either
    activeInHierarchy_ = now;
    for (auto& c : components_) c->ownerActive_ = now;
    for (auto* child : transform_.children()) child->gameObject().RefreshActive();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool was = activeInHierarchy();
    activeSelf_ = value;
    RefreshActive();
    bool now = activeInHierarchy();
    // Switching on a child of an inactive parent changes only activeSelf_: was and now are both
    // false, and the engine is not told.
    if (was != now) Engine::ObjectActivationChanged(this, now);
}

// Owner, key, active flag and hooks are filled in before the engine hears of the component,
// because ComponentAttached receives it ready for use.
void GameObject::Attach(std::shared_ptr<Component> c, uint8_t hooks, uint32_t typeKey,
                        const std::type_info& type) {
    c->owner_ = this;
    c->typeKey_ = typeKey;
    c->ownerActive_ = activeInHierarchy_;
    c->hooks_ = hooks;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    Engine::ComponentAttached(raw, type);
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    // Objects without components are found too, so walk objects rather than components.
    Engine::ForEachObject([&](GameObject* g) {
        // The walk has no early exit, so the found test keeps the first match and spares the later
        // name comparisons.
        if (!found && g->name == name && g->activeInHierarchy()) found = g;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    Engine::ForEachObject([&](GameObject* g) {
        if (!found && g->tag == tag && g->activeInHierarchy()) found = g;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    Engine::ForEachObject([&](GameObject* g) {
        if (g->tag == tag && g->activeInHierarchy()) out.push_back(g);
    });
    return out;
}

// ---- Free functions ---------------------------------------------------------------------

void Destroy(GameObject* obj) {
    Engine::MarkDestroy(obj);
}
void Destroy(Component* component) {
    Engine::MarkDestroy(component);
}
void DontDestroyOnLoad(GameObject* obj) {
    Engine::MarkDontDestroyOnLoad(obj);
}

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    // Declared first so that it outlives the build call: components the recipe adds wake only
    // after their references are wired.
    Engine::BuildScope scope;
    GameObject* go = GameObject::Create(prefab.name, parent);
    // The pose is in world space even under a parent, and is set before the recipe runs so that
    // build can read it.
    go->transform().position(position);
    go->transform().rotation(rotation);
    if (prefab.build) prefab.build(*go);
    return go;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    Engine::BuildScope scope;
    GameObject* go = GameObject::Create(prefab.name, parent);
    if (prefab.build) prefab.build(*go);
    return go;
}

}  // namespace wy
