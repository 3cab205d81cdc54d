/*
 * Builds the level scene in code and wires its parts together. The camera, lights and spawner come
 * first, then the HUD is instantiated from its asset, and its elements are handed to the driving
 * controls, the speed display and the GameManager. The result and pause screens are built last, on
 * the finished canvas and manager. HudView names the HUD elements in one place, and both the asset
 * check and the builder bind through it, so a passing check covers the same paths the build uses.
 */
#include "game/scenes/GameSceneBuilder.h"

#include "ads/AdsBannerArea.h"
#include "game/menus/ResultLayout.h"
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
#include "platform/UIAsset.h"
#include "quality/Quality.h"
#include "util/ScreenUtils.h"

namespace wy {

namespace {

// Plain pointers into one HUD, valid only as long as its objects are.
struct HudView {
    Button *flip, *repair, *pause, *gas, *brake, *left, *right, *boost;
    GameObject *controls, *speed;
    Text *speedText, *healthText;
    Image *speedFill, *carHealth, *healthFill, *shieldFill;
    static HudView Bind(const UIView& v) {
        // The values fill the members by position, so this list must follow the declaration order
        // above. Swapping two entries of the same type, such as Gas and Brake, still compiles but
        // wires the wrong button.
        return {v.Get<Button>("Controls/Flip"),
                v.Get<Button>("Repair"),
                v.Get<Button>("PauseButton"),
                v.Get<Button>("Controls/Gas"),
                v.Get<Button>("Controls/Brake"),
                v.Get<Button>("Controls/Left"),
                v.Get<Button>("Controls/Right"),
                v.Get<Button>("Controls/Boost"),
                v.Object("Controls"),
                v.Object("Speed"),
                v.Get<Text>("Speed/Speed Text"),
                v.Get<Text>("Status/Health Text"),
                v.Get<Image>("Speed/Speed Fill"),
                v.Get<Image>("Status/Car Health"),
                v.Get<Image>("Status/Health Fill"),
                v.Get<Image>("Status/Shield Fill")};
    }
};

// The level scene's session services: the real ones, with the menu's shared UI camera, which
// survives scene loads, for every canvas.
class GameSceneServices : public SessionServices {
  public:
    Camera* CameraUI() override {
        // Looked up on each call, since the menu's instance can be replaced. Gives null when no
        // UIInstance is alive.
        auto* ui = UIInstance::instance.get();
        return ui ? ui->cameraUI.get() : nullptr;
    }
};
}  // namespace

void CheckGameSceneAssets() {
    HudView::Bind(UIView("HUD"));
    // The builder takes the Canvas from the HUD's root and dereferences it without a test, so its
    // presence is checked here.
    UIView("HUD").Get<Canvas>("");
    CheckResultScreenAssets();
}

void BuildGameScene(const Scene&) {
    Engine::BuildScope scope;
    auto* cameraObj = GameObject::Create("Main Camera");
    cameraObj->tag = "MainCamera";
    cameraObj->AddComponent<Camera>();
    VehicleBridge::AddFollowCamera(*cameraObj);

    // Three set-ups of the sun, one shown by the quality level: soft shadows, hard shadows,
    // none. The level sets the ground's height when it loads.
    RenderSettings::Reset();
    auto* lights = GameObject::Create("Directional Lights");
    // The three suns share a parent and an angle and differ only in their shadows, so a change of
    // quality does not move the light.
    auto sun = [&](const char* name, Light::Shadows shadows) {
        auto* g = GameObject::Create(name, &lights->transform());
        g->transform().rotation(Quaternion::Euler(50, 160, 0));
        g->AddComponent<Light>()->shadows = shadows;
        return g;
    };
    auto* pick = lights->AddComponent<QualityListenerForLight>();
    pick->directionalLightSoft = sun("Sun Soft Shadows", Light::Shadows::Soft);
    pick->directionalLightHard = sun("Sun Hard Shadows", Light::Shadows::Hard);
    pick->directionalLightNone = sun("Sun", Light::Shadows::None);

    // Made before the HUD wiring because the speed display and the manager both need the pointer.
    auto* spawner = GameObject::Create("VehicleSpawner")->AddComponent<VehicleSpawner>();

    auto* hudObj = UIAssets::Instantiate("HUD", nullptr);
    const auto v = HudView::Bind(UIView("HUD", *hudObj));
    auto* canvas = hudObj->GetComponent<Canvas>();

    // The driving controls keep clear of the banner.
    v.controls->AddComponent<AdsBannerArea>();
    auto* controls = v.controls->AddComponent<DriveControls>();
    controls->gas = v.gas;
    controls->brake = v.brake;
    controls->left = v.left;
    controls->right = v.right;
    controls->boost = v.boost;
    controls->flip = v.flip;

    // Larger pedals on squarer screens (tablets), smaller on tall phones.
    auto* screen = hudObj->AddComponent<ScreenUtils>();
    Ref<GameObject> pedals(v.controls);
    // The four aspect bands share one handler, and the factor comes from the band that fires. A
    // factor of 1.2 gives a scale of 1.2 by 1.2 with depth left at 1. It applies to the whole
    // Controls group, not just the pedals.
    for (auto* band : {&screen->is43, &screen->is169, &screen->is189, &screen->is219})
        band->Add([pedals](float factor) {
                // The connection is detached and nothing here can cut it, so the handler checks
                // that the controls still exist.
                if (pedals) pedals->transform().localScale({factor, factor, 1});
            })
            .Detach();  // as long as the HUD's screen watcher

    auto* speed = v.speed->AddComponent<SpeedvehicleShow>();
    speed->speedTxt = v.speedText;
    speed->speedFill = v.speedFill;
    speed->spawner = spawner;

    auto* zfix = v.repair->gameObject().AddComponent<ButtonZfix>();

    auto* gmObj = GameObject::Create("GameManager");
    // Installed on the manager's own object before the manager is added, so the services are in
    // place when it is created.
    SessionServices::Install(*gmObj, std::make_unique<GameSceneServices>());
    auto* gm = gmObj->AddComponent<GameManager>();
    gm->spawnerl = spawner;
    gm->driveCamera = cameraObj;
    gm->controlerHub = v.controls;
    gm->canvas = canvas;
    gm->healthText = v.healthText;
    gm->healtFill = v.healthFill;
    gm->carHealthFill = v.carHealth;
    gm->shieldFill = v.shieldFill;
    gm->zfix = zfix;
    // Runs from red at 0 through yellow at 0.5 to green at 1. Keep the keys in rising order.
    gm->healthGradient.keys = {{0.0f, {0.85f, 0.1f, 0.1f, 1}},
                               {0.5f, {0.95f, 0.8f, 0.1f, 1}},
                               {1.0f, {0.2f, 0.85f, 0.2f, 1}}};
    // The HUD's handlers live as long as their buttons.
    Ref<GameManager> g(gm);
    v.flip->onClick
        .Add([g] {
            if (g) g->BtnReSpawnVehicleClick();
        })
        .Detach();
    v.repair->onClick
        .Add([g] {
            if (g) g->RecoverHealth();
        })
        .Detach();
    v.pause->onClick
        .Add([g] {
            if (g) g->Pause();
        })
        .Detach();
    // Stays last, as it receives the canvas and a manager whose fields must already be set.
    BuildGameSceneScreens(*canvas, *gm);
}

void RegisterGameScene() {
    // The test makes repeated calls harmless: a second one leaves the first registration in place.
    if (!SceneManager::Has("GameScene"))
        SceneManager::Register("GameScene", kGameSceneIndex, BuildGameScene);
}

GameSceneHud FindGameSceneHud() {
    GameSceneHud h;
    h.manager = GameManager::Instance.get();
    // The true argument takes in inactive objects, so the controls are found even while the HUD
    // hides them.
    h.controls = FindObjectOfType<DriveControls>(true);
    if (h.controls) h.flip = h.controls->flip.get();
    for (auto* b : FindObjectsOfType<Button>(true)) {
        const auto& n = b->gameObject().name;
        // Matched by object name, so renaming these objects in the HUD asset breaks this search as
        // well as HudView's paths. If several buttons share a name, the last one found is kept.
        if (n == "Repair") h.repair = b;
        if (n == "PauseButton") h.pause = b;
    }
    return h;
}

}  // namespace wy
