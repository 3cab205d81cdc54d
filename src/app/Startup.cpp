#include "app/Startup.h"

#include <exception>

#include "ads/ATTHelper.h"
#include "ads/AdsManager.h"
#include "ads/networks/AdmobHelper.h"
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
