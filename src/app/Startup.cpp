#include "app/Startup.h"

#include <exception>

#include "ads/ATTHelper.h"
#include "ads/AdsManager.h"
#include "ads/networks/AdmobHelper.h"
#include "analytics/remote/FirebaseRemote.h"
#include "data/DataManager.h"
#include "game/scenes/SplashBuilder.h"
#include "platform/Log.h"

namespace wy {

void StartupSequence::Start() {
    Finished = false;
    StartRoutine(Run());
}

Routine StartupSequence::Run() {
    co_await ATTHelper::DOCheckATT();
    co_await DataManager::DOLoad();
    if (AdmobHelper::instance) co_await AdmobHelper::DOInit(nullptr, false);
    // Fetched values are in force before the first scene.
    co_await FirebaseRemote::InitAndGet();
    // The ad layer starts once the data is in, so its policy sees the saved profile.
    try {
        AdsManager::CheckInstance();
        AdsManager::StartDOInit();
    } catch (const std::exception& e) {
        Log::Error(std::string("[Startup] ") + e.what());
    }
    StartMenuScenes();
    Finished = true;
    Destroy(&gameObject());
}

}  // namespace wy
