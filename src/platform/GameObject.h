#pragma once
// The object model: game objects with a transform and components, handles that turn null
// when their object is gone, and destruction deferred to the end of the frame.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/BlockPool.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace wy {

class GameObject;
class Component;
class Transform;
struct TypeBucket;    // defined by the engine
struct RoutineLinks;  // the engine's reach into a component's list of routines
class Collider;       // defined by the physics layer
struct Collision;     // defined by the physics layer

// The lists an object keeps of its children and components live in the runtime's block pool
// with the objects, so making and destroying objects leaves malloc alone.
template <typename T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

// Base of everything that can be destroyed and referred to through Ref<T>.
class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object() = default;
    // Marked by Destroy; the object is released at the end of the frame.
    bool IsDestroying() const { return destroying_; }

  protected:
    friend class Engine;
    bool destroying_ = false;
    bool doomed_ = false;  // collected by the destroy pass now running
};

// A handle that never dangles: it reads as null once its object has been destroyed. Reading it
// checks that the object lives and gives the pointer kept with it, without taking a reference.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : raw_(p) {
        if (p) ptr_ = std::static_pointer_cast<T>(static_cast<Object*>(p)->shared_from_this());
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(std::weak_ptr<T>(std::static_pointer_cast<T>(o.lock()))) {}
    explicit Ref(std::weak_ptr<T> w) : ptr_(std::move(w)), raw_(ptr_.lock().get()) {}

    T* get() const { return ptr_.expired() ? nullptr : raw_; }
    std::shared_ptr<T> lock() const { return ptr_.lock(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !ptr_.expired(); }
    bool operator==(std::nullptr_t) const { return ptr_.expired(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }

  private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;  // the object ptr_ refers to, read only while ptr_ has not expired
};

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void localPosition(Vector3 p) {
        localPosition_ = p;
        Touch();
    }
    Quaternion localRotation() const { return localRotation_; }
    void localRotation(Quaternion q) {
        localRotation_ = q;
        Touch();
    }
    Vector3 localScale() const { return localScale_; }
    void localScale(Vector3 s) {
        localScale_ = s;
        Touch();
    }

    // Rises with every change of this transform's pose or parent, or of an ancestor's: equal
    // stamps mean the world pose is what it was (what never moves is not recomputed).
    uint64_t changeStamp() const {
        uint64_t s = stamp_;
        for (const Transform* t = parent_; t; t = t->parent_) s = std::max(s, t->stamp_);
        return s;
    }

    // A watcher (a collider holding a copy of the world pose) hears of every change of this
    // transform's world pose, its own or an ancestor's, so what never moves is never looked at.
    class Watcher {
      public:
        virtual void TransformChanged() = 0;

      protected:
        ~Watcher() = default;
    };
    void AddWatch(Watcher* w);
    void RemoveWatch(Watcher* w);

    Vector3 position() const;
    void position(Vector3 p);
    Quaternion rotation() const;
    void rotation(Quaternion q);
    Vector3 eulerAngles() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        position(p);
        rotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::up());
    void LookAt(const Transform& target) { LookAt(target.position()); }
    void Translate(Vector3 d) { position(position() + d); }

    Transform* parent() const { return parent_; }
    // Re-parents; keeps the world pose when worldPositionStays.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const PoolVector<Transform*>& children() const { return children_; }
    Transform* Find(std::string_view childName) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

  private:
    friend class Engine;
    void Touch() {
        stamp_ = ++changeClock_;
        if (subtreeWatches_) NotifyWatchers();
    }
    void NotifyWatchers();
    void CountWatches(int delta);  // on this transform's ancestors and itself
    static inline uint64_t changeClock_ = 0;
    // What walking and destroying a tree reads first.
    GameObject& owner_;
    Transform* parent_ = nullptr;
    PoolVector<Transform*> children_;
    uint32_t subtreeWatches_ = 0;  // watchers of this transform and of those below it
    uint64_t stamp_ = 0;
    std::unique_ptr<std::vector<Watcher*>> watchers_;  // made for the first watcher
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
};

// The per-frame hooks a component type overrides, found when it is added: the frame calls
// each component only for the hooks it has, and the destroy pass calls OnDisable and OnDestroy
// only where they do something. A type that declares the hook (or whose base below Component
// does) counts as having it.
enum ComponentHooks : uint8_t {
    kHookFixedUpdate = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kHookOnDisable = 8,
    kHookOnDestroy = 16
};

template <typename T>
constexpr uint8_t HooksOf() {
    uint8_t hooks = 0;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
                  })
        hooks |= kHookFixedUpdate;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
                  })
        hooks |= kHookUpdate;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
                  })
        hooks |= kHookLateUpdate;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>;
                  })
        hooks |= kHookOnDisable;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>;
                  })
        hooks |= kHookOnDestroy;
    return hooks;
}

// A number for each component type, worked out at compile time from the type's name: different
// types mostly get different numbers, so a lookup of a final type passes the components of other
// types by comparing a number they hold, without reading their type's name.
template <typename T>
constexpr uint32_t TypeKeyOf() {
    uint32_t h = 2166136261u;
    for (const char* p = __PRETTY_FUNCTION__; *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
}
template <typename T>
inline constexpr uint32_t kTypeKey = TypeKeyOf<T>();

class Component : public Object {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void enabled(bool value);
    bool isActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;

    // Lifecycle hooks, called by the engine in the frame order of the runtime.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    // Timed sequences owned by this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Delayed calls by name, in game time. Names are bound with BindInvoke.
    void Invoke(const std::string& method, float delaySeconds);
    void InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds);
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;
    void CancelInvoke(const std::string& method);
    void CancelInvoke();

  protected:
    void BindInvoke(const std::string& method, std::function<void()> fn) {
        if (!invokables_) invokables_ = std::make_unique<Invokables>();
        (*invokables_)[method] = std::move(fn);
    }

  public:
    // Runs a bound delayed-call target; false when the name is not bound.
    bool CallInvokable(const std::string& method) {
        if (!invokables_) return false;
        auto it = invokables_->find(method);
        if (it == invokables_->end()) return false;
        auto fn = it->second;
        fn();
        return true;
    }
    bool HasInvokable(const std::string& method) const {
        return invokables_ && invokables_->count(method) > 0;
    }

  private:
    friend class Engine;
    friend class GameObject;
    friend struct RoutineLinks;
    // What the frame's passes and the destroy pass read of each component comes first, in the
    // tail of Object's fields, so it lies beside the object's vtable pointer and its destroying
    // flag: the passes tell whether a component takes part from its first 32 bytes, without
    // reading its object.
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    uint8_t hooks_ = 0;
    bool ownerActive_ = false;  // the owner's activeInHierarchy, kept here by the owner
    GameObject* owner_ = nullptr;
    uint32_t typeKey_ = 0;          // TypeKeyOf its type, from AddComponent
    TypeBucket* bucket_ = nullptr;  // the engine's list of the live ones of its type
    // The first and last of this component's routines, as the engine's routine slots + 1 (0:
    // none); the routines link to each other.
    uint32_t routinesFirst_ = 0, routinesLast_ = 0;
    uint64_t serial_ = 0;  // creation order, from 1 once attached
    // The names bound for delayed calls, made by the first BindInvoke: few components bind any,
    // so the map stays out of the component, which keeps the fields of the derived class a
    // frame reads near its first lines.
    using Invokables = std::unordered_map<std::string, std::function<void()>>;
    std::unique_ptr<Invokables> invokables_;
};

class GameObject : public Object {
    // What the frame's passes and the destroy pass read comes first, the flags in the tail of
    // Object's own fields.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    int scene_ = 0;
    PoolVector<std::shared_ptr<Component>> components_;
    uint64_t serial_ = 0;  // creation order, from 1 once the world holds it
    Transform transform_{*this};

  public:
    explicit GameObject(std::string name);
    // Its components go first, while its name, tag and transform are still there to be read
    // (they are declared after the components, which the frame reads first).
    ~GameObject() override { components_.clear(); }
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an object in the active scene (or under `parent`, in the parent's scene).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }
    int sceneHandle() const { return scene_; }

    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        auto c = std::allocate_shared<T>(PoolAllocator<T>(), std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c), HooksOf<T>(), kTypeKey<T>, typeid(T));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // Searches this object and its descendants, depth first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : transform_.children())
            if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().template GetComponent<T>()) return c;
        return nullptr;
    }
    const PoolVector<std::shared_ptr<Component>>& components() const { return components_; }

    // Active objects only, like the host runtime's lookups.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  private:
    friend class Engine;
    friend class Transform;
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* child : transform_.children())
            child->gameObject().template CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::shared_ptr<Component> c, uint8_t hooks, uint32_t typeKey,
                const std::type_info& type);
    // The component as a T, or null. A final class is told by its exact type, which is cheaper
    // than a cast through the class tree; a component whose type key differs is of another type,
    // so only one whose key matches has its type compared.
    template <typename T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>)
            return c->typeKey_ == kTypeKey<std::remove_cv_t<T>> && typeid(*c) == typeid(T)
                       ? static_cast<T*>(c)
                       : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    // activeInHierarchy is read by every phase of every frame; it is kept up to date for the
    // subtree whose activation or parent changes, and for nothing else.
    void RefreshActive();
};

template <typename T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
// Asked by every phase of every frame for every component that takes part.
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && ownerActive_;
}

// Destroys at the end of the frame (after the current frame's work), children included.
void Destroy(GameObject* obj);
void Destroy(Component* component);
template <typename T>
void Destroy(const Ref<T>& r) {
    if (auto* p = r.get()) Destroy(p);
}
// Moves a root object out of its scene so scene loads leave it alone.
void DontDestroyOnLoad(GameObject* obj);

// FindObjectsOfType<T>(includeInactive = false) is declared with the engine.
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

// A template: a recipe that builds a fresh object tree. Instantiate runs it and only then
// wakes the new components, so the recipe can wire inner references first.
struct Prefab {
    std::string name;
    std::function<void(GameObject&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};
GameObject* Instantiate(const Prefab& prefab, Vector3 position = {},
                        Quaternion rotation = Quaternion::identity(), Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Transform* parent);

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<Component*> found;
    Engine::ComponentsOfType(
        typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, found);
    std::vector<T*> out;
    for (auto* c : found)
        if (includeInactive || c->gameObject().activeInHierarchy())
            out.push_back(dynamic_cast<T*>(c));
    return out;
}
}  // namespace wy
