/*
 * Reuses copies of prefabs instead of building and destroying them each time. A pooled copy is
 * either waiting, inactive under the pool's object and queued in pooledObjects, or handed out and
 * recorded in spawnedObjects with its prefab. Spawn moves it from the first to the second and
 * Recycle moves it back. Static calls go through instance(), which creates the pool when there is
 * none. Both lists identify a prefab by its address, so a Prefab must stay alive at the same place
 * while its pool exists.
 */
#include "util/ObjectPool.h"

#include <algorithm>

#include "platform/Log.h"

namespace wy {

namespace {

bool Alive(const GameObject* obj) {
    return obj && !obj->IsDestroying();
}

// Resets the scale to one, whatever the prefab or the last user of the copy left; parenting comes
// first because the local values are relative to the parent.
void Place(GameObject& obj, Transform* parent, Vector3 position, Quaternion rotation) {
    obj.transform().SetParent(parent, false);
    obj.transform().localPosition(position);
    obj.transform().localRotation(rotation);
    obj.transform().localScale(Vector3::one());
}

}  // namespace

ObjectPool* ObjectPool::instance() {
    if (auto* pool = _instance.get(); pool && !pool->IsDestroying()) return pool;
    // Covers a live pool that is not the registered one, so a second is not created beside it.
    if (auto* found = FindObjectOfType<ObjectPool>()) {
        _instance.Replace(found);
        return found;
    }
    auto* obj = GameObject::Create("ObjectPool");
    obj->transform().localPosition(Vector3::zero());
    obj->transform().localRotation(Quaternion::identity());
    obj->transform().localScale(Vector3::one());
    auto* pool = obj->AddComponent<ObjectPool>();
    _instance.Replace(pool);
    return pool;
}

void ObjectPool::Awake() {
    _instance.Replace(this);
    if (startupPoolMode == StartupPoolMode::Awake) CreateStartupPoolsHere();
}

void ObjectPool::Start() {
    if (startupPoolMode == StartupPoolMode::Start) CreateStartupPoolsHere();
}

void ObjectPool::CreateStartupPools() {
    instance()->CreateStartupPoolsHere();
}

void ObjectPool::CreateStartupPoolsHere() {
    if (startupPoolsCreated) return;
    // Set first, so whichever of Awake, Start or an explicit call comes first builds the pools and
    // later ones do nothing.
    startupPoolsCreated = true;
    for (const auto& pool : startupPools)
        if (pool.prefab) CreatePoolHere(*pool.prefab, pool.size);
}

void ObjectPool::CreatePool(const Prefab& prefab, int32_t initialPoolSize) {
    instance()->CreatePoolHere(prefab, initialPoolSize);
}

void ObjectPool::CreatePoolHere(const Prefab& prefab, int32_t initialPoolSize) {
    // An existing pool is left as it is, even when a larger size is asked for. A size of zero
    // still makes an empty pool, which is enough for its copies to be tracked and reused.
    if (!prefab || pooledObjects.contains(&prefab)) return;
    auto& list = pooledObjects[&prefab];
    // Built inside one scope and deactivated before it closes, the copies never wake.
    Engine::BuildScope scope;
    while (static_cast<int32_t>(list.size()) < initialPoolSize) {
        GameObject* copy = Instantiate(prefab, &transform());
        copy->SetActive(false);
        list.emplace_back(copy);
    }
}

GameObject* ObjectPool::Spawn(const Prefab& prefab, Transform* parent, Vector3 position,
                              Quaternion rotation) {
    return instance()->SpawnHere(prefab, parent, position, rotation);
}

GameObject* ObjectPool::SpawnHere(const Prefab& prefab, Transform* parent, Vector3 position,
                                  Quaternion rotation) {
    auto it = pooledObjects.find(&prefab);
    // No pool for this prefab: the copy gets no record, so Recycle will destroy it.
    if (it == pooledObjects.end()) {
        GameObject* obj = Instantiate(prefab, parent);
        Place(*obj, parent, position, rotation);
        obj->SetActive(true);
        return obj;
    }
    GameObject* obj = nullptr;
    auto& waiting = it->second;
    while (!waiting.empty() && !obj) {
        GameObject* next = waiting.front().get();
        waiting.pop_front();
        if (Alive(next)) obj = next;  // copies destroyed meanwhile are dropped
    }
    // An empty queue grows the pool by one, since the new copy joins the queue when recycled.
    if (!obj) obj = Instantiate(prefab, parent);
    Place(*obj, parent, position, rotation);
    obj->SetActive(true);
    spawnedObjects.push_back({Ref<GameObject>(obj), &prefab});
    return obj;
}

void ObjectPool::Recycle(GameObject* obj) {
    if (obj) instance()->RecycleHere(obj);
}

void ObjectPool::RecycleHere(GameObject* obj) {
    auto record = std::find_if(spawnedObjects.begin(), spawnedObjects.end(),
                               [obj](const SpawnRecord& r) { return r.object.get() == obj; });
    obj->transform().SetParent(&transform(), false);
    // Without a record the object did not come from a pool, or was already recycled; a second
    // Recycle of one copy destroys it, and SpawnHere later skips its dead queue entry.
    if (record == spawnedObjects.end()) {
        Destroy(obj);
        return;
    }
    // Reads the record before the erase below invalidates it. The pool may have been removed since
    // the spawn, and is not created again here.
    if (auto pool = pooledObjects.find(record->prefab); pool != pooledObjects.end())
        pool->second.emplace_back(obj);
    spawnedObjects.erase(record);
    obj->SetActive(false);
}

void ObjectPool::RecycleGathered(std::vector<GameObject*>& gathered) {
    for (auto* obj : gathered) RecycleHere(obj);
    gathered.clear();
}

void ObjectPool::RecycleAll(const Prefab& prefab) {
    auto* pool = instance();
    // Gathered into a separate list first, because RecycleHere erases from spawnedObjects and
    // would break a loop over it.
    GetSpawned(prefab, pool->tempList, false);
    pool->RecycleGathered(pool->tempList);
}

void ObjectPool::RecycleAll() {
    auto* pool = instance();
    pool->tempList.clear();
    for (const auto& r : pool->spawnedObjects)
        if (Alive(r.object.get())) pool->tempList.push_back(r.object.get());
    pool->RecycleGathered(pool->tempList);
}

bool ObjectPool::IsSpawned(const GameObject* obj) {
    if (!obj) return false;
    const auto& spawned = instance()->spawnedObjects;
    return std::any_of(spawned.begin(), spawned.end(),
                       [obj](const SpawnRecord& r) { return r.object.get() == obj; });
}

int32_t ObjectPool::CountPooled(const Prefab& prefab) {
    const auto& pools = instance()->pooledObjects;
    auto it = pools.find(&prefab);
    // Counts queue entries, including copies destroyed while waiting; GetPooled leaves those out.
    return it == pools.end() ? 0 : static_cast<int32_t>(it->second.size());
}

int32_t ObjectPool::CountSpawned(const Prefab& prefab) {
    std::vector<GameObject*> live;
    return static_cast<int32_t>(GetSpawned(prefab, live, false).size());
}

int32_t ObjectPool::CountAllPooled() {
    int32_t total = 0;
    for (const auto& [prefab, list] : instance()->pooledObjects)
        total += static_cast<int32_t>(list.size());
    return total;
}

std::vector<GameObject*>& ObjectPool::GetPooled(const Prefab& prefab,
                                                std::vector<GameObject*>& list, bool appendList) {
    if (!appendList) list.clear();
    const auto& pools = instance()->pooledObjects;
    if (auto it = pools.find(&prefab); it != pools.end())
        for (const auto& copy : it->second)
            if (Alive(copy.get())) list.push_back(copy.get());
    return list;
}

std::vector<GameObject*> ObjectPool::GetPooled(const Prefab& prefab) {
    std::vector<GameObject*> list;
    return GetPooled(prefab, list, false);
}

std::vector<GameObject*>& ObjectPool::GetSpawned(const Prefab& prefab,
                                                 std::vector<GameObject*>& list, bool appendList) {
    if (!appendList) list.clear();
    for (const auto& r : instance()->spawnedObjects)
        if (r.prefab == &prefab && Alive(r.object.get())) list.push_back(r.object.get());
    return list;
}

std::vector<GameObject*> ObjectPool::GetSpawned(const Prefab& prefab) {
    std::vector<GameObject*> list;
    return GetSpawned(prefab, list, false);
}

std::vector<GameObject*> ObjectPool::ChildrenNamed(const std::string& name) const {
    std::vector<GameObject*> found;
    // Looks at direct children only and matches any part of the name, so an empty name matches
    // them all.
    for (auto* child : transform().children())
        if (child->gameObject().name.find(name) != std::string::npos)
            found.push_back(&child->gameObject());
    return found;
}

std::vector<GameObject*> ObjectPool::GetPooledByName(const std::string& name) {
    return instance()->ChildrenNamed(name);
}

void ObjectPool::RemovePooledByName(const std::string& name) {
    auto* pool = instance();
    pool->StartRoutine(pool->RemovePooledByNameRoutine(name));
}

// Takes the name by value because the caller's string may be gone when the routine resumes after
// the wait.
Routine ObjectPool::RemovePooledByNameRoutine(std::string name) {
    co_await Seconds(0.05);
    // A snapshot, since detaching objects in the loop changes the child list.
    const auto objects = ChildrenNamed(name);
    for (auto* obj : objects) {
        obj->transform().SetParent(nullptr, true);
        Destroy(obj);
    }
    int removed = 0;
    for (auto it = pooledObjects.begin(); it != pooledObjects.end();) {
        // Drops whole pools whose prefab name matches; erase returns the next entry, which keeps
        // the loop valid.
        if (it->first->name.find(name) != std::string::npos) {
            it = pooledObjects.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    Log::Info("--RemovePooledByName '" + name + "' realObj: " + std::to_string(objects.size()) +
              "   poolObj: " + std::to_string(removed));
}

}  // namespace wy
