#include "game/scenes/GameSceneScreens.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/SmallScreens.h"
#include "game/session/GameManager.h"
#include "platform/physics/VehicleCamera.h"

namespace wy {

void BuildGameSceneScreens(Canvas& canvas, GameManager& manager) {
    auto& root = canvas.gameObject();
    if (UIInstance::instance && UIInstance::instance->cameraUI)
        canvas.worldCamera = UIInstance::instance->cameraUI;

    auto parts = BuildResultScreens(canvas.transform());
    {
        Engine::BuildScope scope;
        // The level's own effect manager: named clips and the pool work here too.
        GameObject::Create("SoundManager")->AddComponent<SoundManager>()->soundToogle =
            parts.soundToggle;
        // P flips the dashboard (the speed display), as in the menu's debug switch.
        auto* hide = root.AddComponent<HideUIControler>();
        Ref<GameObject> dashboard;
        if (auto* speed = root.transform().Find("Speed")) dashboard = &speed->gameObject();
        hide->dashboardDisplay = [dashboard](int mode) {
            if (dashboard) dashboard->SetActive(mode == 0);
        };
        // L cycles the driving camera's views.
        hide->changeCamera = [] {
            if (auto* cam = FindObjectOfType<VehicleCamera>()) cam->ChangeCamera();
        };
    }
    // The music outlives the scenes: it takes the level's toggle, and the menu's again later.
    if (MusicManager::instance) MusicManager::instance->BindControls(nullptr, parts.musicToggle);
    Ref<GameManager> gm(&manager);
    auto& calls = parts.binding->calls;
    calls.MainMenu = [gm] {
        if (gm) gm->MainMenu();
    };
    calls.NextLevel = [gm] {
        if (gm) gm->NextLevel();
    };
    calls.Restart = [gm] {
        if (gm) gm->Restart();
    };
    calls.PauseToMainMenu = [gm] {
        if (gm) gm->PauseToMainMenu();
    };
}

}  // namespace wy
