/*
 * Swaps the running scene for one built by a registered builder, then tells listeners. Each kind
 * of request looks the scene up in one shared registry and ends in Load: a plain request through
 * an end-of-frame action, a background one through the same kind of action once PumpAsync has
 * brought it to 0.9 and activation is allowed, and an immediate one directly. Register scenes
 * before requesting them, since pending requests keep pointers to registry entries.
 */
#include "platform/SceneManager.h"

#include <map>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace wy {
namespace {

struct Entry {
    std::string name;
    int index;
    SceneManager::Builder builder;
};

struct Registry {
    std::vector<Entry> scenes;
    Scene active;
    int nextHandle = 1;
    Event<const Scene&> loaded;
    std::vector<std::pair<std::shared_ptr<AsyncOperation>, const Entry*>> async;
};

Registry& R() {
    static Registry r;
    return r;
}

const Entry* FindByName(const std::string& name) {
    for (auto& e : R().scenes)
        if (e.name == name) return &e;
    return nullptr;
}

const Entry* FindByIndex(int index) {
    for (auto& e : R().scenes)
        if (e.index == index) return &e;
    return nullptr;
}

}  // namespace

void SceneManager::Load(const std::string& name, int index, const Builder& builder) {
    Registry& r = R();
    int old = Engine::ActiveSceneHandle();
    Engine::DestroySceneObjects(old);
    Engine::FlushDestroys();  // the old scene is gone before the new one wakes
    // The counter starts at 1 and is raised before use, so the first scene loaded gets handle 2; 0
    // stays the handle of an empty Scene.
    Scene s{name, index, ++r.nextHandle};
    // Set before the builder runs, so code called from it already sees the new scene as active.
    r.active = s;
    Engine::SetActiveSceneHandle(s.handle);
    {
        Engine::BuildScope scope;
        if (builder) builder(s);
    }
    Log::Info("Scene loaded: " + name);
    r.loaded.Invoke(s);
}

void SceneManager::PumpAsync() {
    Registry& r = R();
    for (auto& [op, entry] : r.async) {
        if (op->done_ || op->activating_) continue;
        // Progress goes 0.3, 0.6, 0.9, so the third pass is the earliest that can activate the
        // scene.
        if (op->progress_ < 0.9f) op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
        if (op->progress_ >= 0.9f && op->allowSceneActivation) {
            // Keeps later passes from queueing the same load again.
            op->activating_ = true;
            // The action holds its own reference, so the operation outlives a cleared list or a
            // caller that dropped it.
            auto keep = op;
            const Entry* e = entry;
            Engine::SetEndOfFrameAction([keep, e] {
                Load(e->name, e->index, e->builder);
                // Set after Load returns, so the operation is not yet done while the builder and
                // the sceneLoaded listeners run.
                keep->progress_ = 1.0f;
                keep->done_ = true;
            });
        }
    }
    std::erase_if(r.async, [](auto& p) { return p.first->done_; });
}

// Registered scenes, listeners and the handle counter stay, so handles do not start over in a new
// run.
void SceneManager::ResetRuntime() {
    R().async.clear();
    R().active = {};
}

void SceneManager::Register(const std::string& name, int buildIndex, Builder builder) {
    auto& v = R().scenes;
    // Keeps both name and index unique: with A at 3 and B at 0, registering A at 0 removes both
    // old entries and leaves one.
    std::erase_if(v, [&](const Entry& e) { return e.name == name || e.index == buildIndex; });
    v.push_back({name, buildIndex, std::move(builder)});
}

void SceneManager::ClearRegistry() {
    Registry& r = R();
    r.scenes.clear();
    // Background loads point at the entries just dropped, so they must go with them.
    r.async.clear();
    r.active = {};
}

bool SceneManager::Has(const std::string& name) {
    return FindByName(name) != nullptr;
}
Scene SceneManager::GetActiveScene() {
    return R().active;
}
int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(R().scenes.size());
}

bool SceneManager::LoadScene(const std::string& name) {
    const Entry* e = FindByName(name);
    if (!e) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    Engine::SetEndOfFrameAction([e] { Load(e->name, e->index, e->builder); });
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    const Entry* e = FindByIndex(buildIndex);
    if (!e) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return false;
    }
    return LoadScene(e->name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    const Entry* e = FindByName(name);
    if (!e) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    // Loading starts with the next PumpAsync; until then the caller can still turn
    // allowSceneActivation off.
    R().async.emplace_back(op, e);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    const Entry* e = FindByIndex(buildIndex);
    if (!e) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return nullptr;
    }
    return LoadSceneAsync(e->name);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    const Entry* e = FindByName(name);
    if (!e) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    Load(e->name, e->index, e->builder);
    return true;
}

Event<const Scene&>& SceneManager::sceneLoaded() {
    return R().loaded;
}

}  // namespace wy
