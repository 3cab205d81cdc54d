/*
 * Prepares the world for a run: it sets the data directory and the ad networks, creates the
 * surviving objects inside one build scope, then checks that the game content is there.
 */
#include "app/Boot.h"

#include "ads/networks/AdsNetworks.h"
#include "analytics/FirebaseManager.h"
#include "app/Startup.h"
#include "audio/SoundManager.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "data/DataManager.h"
#include "data/FileData.h"
#include "debug/DebugMode.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

bool BootGame(const Options& options) {
    // Both holders of the path are set before any object is created, so nothing built below can
    // see an old directory.
    FileData::persistentDataPath = options.dataDir;
    Application::persistentDataPath(options.dataDir);
    AdsNetworks::Install();
    GarvoData* garvo = nullptr;
    DataManager* dataRoot = nullptr;
    {
        // The objects that live for the whole run; each marks itself to survive scene loads.
        Engine::BuildScope scope;
        MainThreadDispatcher::Ensure();
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
        auto* data = GameObject::Create("DataManager");
        dataRoot = data->AddComponent<DataManager>();
        dataRoot->loadOnStart = false;  // the start-up sequence loads it
        DontDestroyOnLoad(data);
        GameObject::Create("DebugMode")->AddComponent<DebugMode>();
        FirebaseManager::Ensure();
        GameObject::Create("Startup")->AddComponent<StartupSequence>();
    }
    // The catalogue is checked only once the levels' content has loaded. On failure the objects
    // created above stay in place; the caller's normal engine shutdown follows.
    if (!garvo->LoadFromResources() || !dataRoot->HasCatalogueTemplates()) {
        Log::Error("The game content could not be loaded; see the lines above");
        return false;
    }
    return true;
}

}  // namespace wy
