#include "game/scenes/GameSceneScreens.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/SmallScreens.h"
#include "game/session/GameManager.h"
#include "platform/physics/VehicleCamera.h"

namespace wy {

namespace {
// While a result or pause screen is up, the HUD under it can do nothing and would only show
// through the screen: its controls and displays fade out and take no touches until it goes.
class HudUnderOverlay : public Component {
  public:
    std::vector<Ref<GameObject>> overlays;
    std::vector<Ref<CanvasGroup>> controls;

    void LateUpdate() override {
        bool covered = false;
        for (const auto& o : overlays) covered = covered || (o && o->activeInHierarchy());
        for (const auto& c : controls) {
            if (!c) continue;
            c->alpha = covered ? 0 : 1;
            c->interactable = c->blocksRaycasts = !covered;
        }
    }
};
}  // namespace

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
        auto* under = root.AddComponent<HudUnderOverlay>();
        for (auto* anim : {parts.completeAnim, parts.failAnim, parts.pauseAnim})
            if (anim) under->overlays.emplace_back(&anim->gameObject());
        for (const char* name : {"Status", "PauseButton", "Repair", "Speed", "Controls"})
            if (auto* t = root.transform().Find(name)) {
                auto* group = t->gameObject().GetComponent<CanvasGroup>();
                under->controls.emplace_back(group ? group
                                                   : t->gameObject().AddComponent<CanvasGroup>());
            }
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
