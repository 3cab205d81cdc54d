#pragma once
// Ready-made copies of templates for objects that come and go often (effects, coins, debris):
// a pooled template's copies wait inactive under the pool object, Spawn hands the oldest one
// out (or makes a new one when none waits) and Recycle puts it back. Templates that were never
// pooled are built and destroyed as usual. A template is identified by its address, so a pooled
// template must outlive its pool (a member or a static, like any asset).

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/Routine.h"

namespace wy {

enum class StartupPoolMode : int32_t { Awake = 0, Start = 1, CallManually = 2 };

struct StartupPool {
    int32_t size = 0;
    const Prefab* prefab = nullptr;
};

class ObjectPool : public Component {
  public:
    StartupPoolMode startupPoolMode = StartupPoolMode::Awake;
    std::vector<StartupPool> startupPools;
    bool startupPoolsCreated = false;

    struct SpawnRecord {
        Ref<GameObject> object;
        const Prefab* prefab = nullptr;
    };
    // Inactive copies waiting for reuse, per template, oldest first.
    std::map<const Prefab*, std::deque<Ref<GameObject>>> pooledObjects;
    // Live copies handed out by Spawn, in the order they were handed out.
    std::vector<SpawnRecord> spawnedObjects;

    // The live pool: the one stored, else the first in the loaded scenes, else a new one.
    static ObjectPool* instance();

    static void CreateStartupPools();
    static void CreatePool(const Prefab& prefab, int32_t initialPoolSize);

    static GameObject* Spawn(const Prefab& prefab, Transform* parent, Vector3 position,
                             Quaternion rotation);
    static GameObject* Spawn(const Prefab& prefab, Transform* parent, Vector3 position) {
        return Spawn(prefab, parent, position, Quaternion::identity());
    }
    static GameObject* Spawn(const Prefab& prefab, Vector3 position, Quaternion rotation) {
        return Spawn(prefab, nullptr, position, rotation);
    }
    static GameObject* Spawn(const Prefab& prefab, Transform* parent) {
        return Spawn(prefab, parent, Vector3::zero(), Quaternion::identity());
    }
    static GameObject* Spawn(const Prefab& prefab, Vector3 position) {
        return Spawn(prefab, nullptr, position, Quaternion::identity());
    }
    static GameObject* Spawn(const Prefab& prefab) {
        return Spawn(prefab, nullptr, Vector3::zero(), Quaternion::identity());
    }
    // The copy's component of kind T (null when it has none).
    template <class T, class... A>
    static T* Spawn(const Prefab& prefab, A&&... args) {
        GameObject* obj = Spawn(prefab, std::forward<A>(args)...);
        return obj ? obj->GetComponent<T>() : nullptr;
    }

    // A spawned copy goes back to its pool; anything else is destroyed.
    static void Recycle(GameObject* obj);
    static void Recycle(Component* component) {
        if (component) Recycle(&component->gameObject());
    }
    static void RecycleAll(const Prefab& prefab);
    static void RecycleAll();

    static bool IsSpawned(const GameObject* obj);
    static int32_t CountPooled(const Prefab& prefab);
    static int32_t CountSpawned(const Prefab& prefab);
    static int32_t CountAllPooled();
    // The waiting (or live) copies of a template added to `list`, emptied first unless
    // `appendList`; returns `list`.
    static std::vector<GameObject*>& GetPooled(const Prefab& prefab, std::vector<GameObject*>& list,
                                               bool appendList);
    static std::vector<GameObject*> GetPooled(const Prefab& prefab);
    static std::vector<GameObject*>& GetSpawned(const Prefab& prefab,
                                                std::vector<GameObject*>& list, bool appendList);
    static std::vector<GameObject*> GetSpawned(const Prefab& prefab);
    // The pool object's direct children whose name contains `name` (case-sensitive).
    static std::vector<GameObject*> GetPooledByName(const std::string& name);
    // After 0.05 s: destroys the waiting copies whose name contains `name` and removes the
    // pools of templates whose name contains it; logs both counts.
    static void RemovePooledByName(const std::string& name);

    void Awake() override;
    void Start() override;

  private:
    void CreateStartupPoolsHere();
    void CreatePoolHere(const Prefab& prefab, int32_t initialPoolSize);
    GameObject* SpawnHere(const Prefab& prefab, Transform* parent, Vector3 position,
                          Quaternion rotation);
    void RecycleHere(GameObject* obj);
    void RecycleGathered(std::vector<GameObject*>& gathered);
    std::vector<GameObject*> ChildrenNamed(const std::string& name) const;
    Routine RemovePooledByNameRoutine(std::string name);

    static inline LiveInstance<ObjectPool> _instance;
    // Scratch list of the recycle-all operations, emptied after each use.
    std::vector<GameObject*> tempList;
};

}  // namespace wy
