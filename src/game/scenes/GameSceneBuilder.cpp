#include "game/scenes/GameSceneBuilder.h"

#include "game/menus/SmallScreens.h"
#include "game/scenes/GameSceneScreens.h"
#include "game/session/ButtonZfix.h"
#include "game/session/DriveControls.h"
#include "game/session/GameManager.h"
#include "game/session/SessionServices.h"
#include "game/session/SpeedvehicleShow.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehicleSpawner.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

namespace {
template <typename T>
T* Ui(const char* name, Transform& parent, Vector2 pos, Vector2 size) {
    auto* g = GameObject::Create(name, &parent);
    auto* rect = g->AddComponent<RectTransform>();
    rect->anchoredPosition = pos;
    rect->sizeDelta = size;
    return g->AddComponent<T>();
}
}  // namespace

void BuildGameScene(const Scene&) {
    // every canvas renders with the menu's shared UI camera, which survives scene loads
    if (!SessionServices::cameraUI)
        SessionServices::cameraUI = [] {
            return UIInstance::instance ? UIInstance::instance->cameraUI.get() : nullptr;
        };
    Engine::BuildScope scope;
    auto* cameraObj = GameObject::Create("Main Camera");
    cameraObj->tag = "MainCamera";
    cameraObj->AddComponent<Camera>();
    VehicleBridge::AddFollowCamera(*cameraObj);

    auto* spawner = GameObject::Create("VehicleSpawner")->AddComponent<VehicleSpawner>();

    auto* hudObj = GameObject::Create("HUD");
    auto* canvas = hudObj->AddComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    auto& hud = hudObj->transform();

    auto* controlsObj = GameObject::Create("Controls", &hud);
    auto* controls = controlsObj->AddComponent<DriveControls>();
    auto* flip = Ui<Button>("Flip", controlsObj->transform(), {-420, -260}, {120, 120});

    auto* speed = Ui<SpeedvehicleShow>("Speed", hud, {420, -300}, {220, 80});
    speed->speedTxt = Ui<Text>("Speed Text", speed->transform(), {0, 0}, {200, 80});
    speed->speedFill = Ui<Image>("Speed Fill", speed->transform(), {0, -50}, {220, 16});
    speed->speedFill->type = Image::Type::Filled;
    speed->spawner = spawner;

    auto* healthText = Ui<Text>("Health Text", hud, {-380, 320}, {120, 40});
    auto* carHealth = Ui<Image>("Car Health", hud, {-480, 320}, {64, 64});
    auto* healthFill = Ui<Image>("Health Fill", hud, {-300, 320}, {260, 24});
    healthFill->type = Image::Type::Filled;
    auto* shieldFill = Ui<Image>("Shield Fill", hud, {-300, 290}, {260, 12});
    shieldFill->type = Image::Type::Filled;
    shieldFill->color = {0.3f, 0.7f, 1.0f, 1};
    shieldFill->fillAmount = 0;
    auto* repair = Ui<Button>("Repair", hud, {-480, 220}, {100, 100});
    auto* zfix = repair->gameObject().AddComponent<ButtonZfix>();
    auto* pause = Ui<Button>("Pause", hud, {480, 320}, {80, 80});

    auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->spawnerl = spawner;
    gm->driveCamera = cameraObj;
    gm->controlerHub = controlsObj;
    gm->canvas = canvas;
    gm->healthText = healthText;
    gm->healtFill = healthFill;
    gm->carHealthFill = carHealth;
    gm->shieldFill = shieldFill;
    gm->zfix = zfix;
    gm->healthGradient.keys = {{0.0f, {0.85f, 0.1f, 0.1f, 1}},
                               {0.5f, {0.95f, 0.8f, 0.1f, 1}},
                               {1.0f, {0.2f, 0.85f, 0.2f, 1}}};
    Ref<GameManager> g(gm);
    flip->onClick.Add([g] {
        if (g) g->BtnReSpawnVehicleClick();
    });
    repair->onClick.Add([g] {
        if (g) g->RecoverHealth();
    });
    pause->onClick.Add([g] {
        if (g) g->Pause();
    });
    (void)controls;
    BuildGameSceneScreens(*canvas, *gm);
}

void RegisterGameScene() {
    if (!SceneManager::Has("GameScene"))
        SceneManager::Register("GameScene", kGameSceneIndex, BuildGameScene);
}

GameSceneHud FindGameSceneHud() {
    GameSceneHud h;
    h.manager = GameManager::Instance;
    h.controls = FindObjectOfType<DriveControls>(true);
    for (auto* b : FindObjectsOfType<Button>(true)) {
        const auto& n = b->gameObject().name;
        if (n == "Flip") h.flip = b;
        if (n == "Repair") h.repair = b;
        if (n == "Pause") h.pause = b;
    }
    return h;
}

}  // namespace wy
