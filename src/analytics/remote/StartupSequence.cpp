/*
 * Creates the long-lived services that are missing, then loads the player data and runs the remote
 * defaults and the fetch strictly in turn, because the defaults are built from the configuration
 * the data root holds.
 */
#include "analytics/remote/StartupSequence.h"

#include "analytics/FirebaseManager.h"
#include "analytics/remote/FirebaseRemote.h"
#include "data/DataManager.h"
#include "debug/DebugMode.h"
#include "platform/SceneManager.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

void StartupSequence::EnsureServices() {
    Engine::BuildScope scope;
    MainThreadDispatcher::Ensure();
    if (!DebugMode::Instance()) GameObject::Create("DebugMode")->AddComponent<DebugMode>();
    FirebaseManager::Ensure();
    if (!DataManager::instance) {
        auto* go = GameObject::Create("DataManager");
        go->AddComponent<DataManager>();
        DontDestroyOnLoad(go);
    }
}

Routine StartupSequence::Run() {
    EnsureServices();
    // Each step is named before it is awaited (a temporary in a co_await operand is not safe
    // with every compiler).
    Routine load = DataManager::DOLoad();
    co_await load;
    Routine init = FirebaseRemote::Init();
    co_await init;
    Routine get = FirebaseRemote::Get();
    co_await get;
}

void StartupSequence::Start() {
    StartRoutine(Sequence());
}

Routine StartupSequence::Sequence() {
    Routine steps = Run();
    co_await steps;
    finished = true;
    // The flag is already set when the callback runs, and nextScene is read only afterwards, so
    // the callback can still change the scene or clear it to stay here.
    if (onFinished) onFinished();
    if (!nextScene.empty()) SceneManager::LoadScene(nextScene);
}

}  // namespace wy
