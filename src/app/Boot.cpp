#include "app/Boot.h"

#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "platform/Log.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

bool BootGame(const Options&) {
    GarvoData* garvo = nullptr;
    {
        Engine::BuildScope scope;
        MainThreadDispatcher::Ensure();
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
    }
    if (!garvo->LoadFromResources()) {
        Log::Error("The game content could not be loaded; see the lines above");
        return false;
    }
    // Until the menu scene exists, the boot itself is the menu.
    GameStateManager::Main(false, {});
    return true;
}

}  // namespace wy
