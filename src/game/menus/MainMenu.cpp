/*
 * Builds one preview object per vehicle and a set of model copies per crusher at the spawn point,
 * then browses them by switching objects on and off instead of spawning again. Start fills both
 * collections in catalogue order, so an index means the same vehicle or crusher in the lists, in
 * the catalogue and in GameDefault. The preview indices follow browsing, while the selected
 * vehicle changes when the player selects or buys. Play hands the selected preview to the vehicle
 * package, stores its index and loads the level scene.
 */
#include "game/menus/MainMenu.h"

#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/menus/Garage.h"
#include "game/menus/MenuServices.h"
#include "game/menus/SmallScreens.h"
#include "game/session/FireBaseLog.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/physics/VehicleCamera.h"

namespace wy {

// Puts global state back to what the menu expects before Start builds the previews. The time scale
// belongs to the whole application rather than to one scene, so it is set to 1 again here. Vehicle
// 0 and crusher 0 are marked open on each entry, which leaves a new player with one of each to
// use.
void MainMenu::Awake() {
    if (canvas && UIInstance::instance) canvas->worldCamera = UIInstance::instance->cameraUI;
    GameDefault::recoverHealth = false;
    MenuServices::Get().ShowBanner();
    AudioListener::volume(0);
    AudioListener::volume(1);
    GameStateManager::Main(false, {});
    Time::timeScale(1);
    Intances.Replace(this);
    GameDefault::SetVehicleOpen(0);
    GameDefault::SetCrusherOpen(0);
}

Vector3 MainMenu::SpawnPos() const {
    return spawnPosition ? spawnPosition->transform().position() : Vector3{};
}

Quaternion MainMenu::SpawnRot() const {
    return spawnPosition ? spawnPosition->transform().rotation() : Quaternion::identity();
}

// Reads the stored choices first, because the index set here decides which preview the final
// SpawnVehicle shows.
void MainMenu::Start() {
    selectedVehicleIndex = previewVehicleIndex = GameDefault::SelectVehicle();
    previewCrusherIndex = GameDefault::SelectionCrusher();
    if (!menuCamera) menuCamera = GameObject::Find("MenuCamera");
    auto* garvo = GarvoData::Instances.get();
    if (garvo && garvo->vehiclesData) {
        const auto& list = garvo->vehiclesData->vehicle;
        for (size_t i = 0; i < list.size(); ++i) {
            // Each preview is switched off before its components wake, so one never shown
            // never makes (and removes) its physics bodies; the shown one wakes when it is
            // first activated.
            Engine::BuildScope scope;
            GameObject* v =
                MenuServices::Get().SpawnPreviewVehicle(list[i].vehicles, SpawnPos(), SpawnRot());
            if (!v) {
                Log::Error("[MainMenu] no preview for " + list[i].vehicles);
                // An empty slot stands in for the failed preview so that later ones keep their
                // catalogue index. Without it, if entry 1 failed, vehicle 2 would land in slot 1
                // and be shown for the wrong name and price.
                spawnedVehicles.emplace_back();
                continue;
            }
            v->SetActive(false);
            // The catalogue index tells the preview which vehicle's bought armour to show.
            MenuServices::Get().InitPreviewHealth(*v, static_cast<int>(i));
            spawnedVehicles.emplace_back(v);
        }
    }
    // The shown preview is switched on once, by SpawnVehicle below: switching it on here too
    // made its physics bodies only for HideAllVehicleCrusher to remove them again.
    CameraSelectionMode(true);
    // The order matters: HideAllVehicleCrusher also switches vehicles off, so the chosen vehicle
    // has to be shown after it.
    CreatCrusher();
    HideAllVehicleCrusher();
    SpawnVehicle();
}

void MainMenu::CameraSelectionMode(bool on) {
    if (!menuCamera) return;
    if (auto* cam = menuCamera->GetComponent<ShowroomCamera>()) cam->SetSelectionMode(on);
}

// Creates nothing: it switches the previews off and then the one at previewVehicleIndex on. An
// index out of range, or a slot whose preview failed to load, leaves no vehicle showing.
void MainMenu::SpawnVehicle() {
    for (auto& v : spawnedVehicles)
        if (v) v->SetActive(false);
    if (previewVehicleIndex >= 0 && previewVehicleIndex < static_cast<int>(spawnedVehicles.size()))
        if (auto* v = spawnedVehicles[previewVehicleIndex].get()) v->SetActive(true);
}

void MainMenu::HideAllVehicleCrusher() {
    for (auto& list : SpawnedCrusher)
        for (auto& c : list)
            if (c) c->SetActive(false);
    for (auto& v : spawnedVehicles)
        if (v) v->SetActive(false);
}

// Switches off the first child of the model's first child. A model whose first child has no
// children is left as it is.
void MainMenu::HideGrandchild(GameObject& copy) {
    auto* first = copy.transform().GetChild(0);
    if (first && first->childCount() > 0) first->GetChild(0)->gameObject().SetActive(false);
}

// Rebuilds the crusher lists from the catalogue, with one inner list per crusher and one hidden
// copy per upgrade model.
void MainMenu::CreatCrusher() {
    auto* garvo = GarvoData::Instances.get();
    if (!garvo || !garvo->crusherData) return;
    SpawnedCrusher.clear();
    for (const auto& crusher : garvo->crusherData->crusher) {
        std::vector<Ref<GameObject>> copies;
        for (const auto& model : crusher.crusherUp) {
            GameObject* copy = MenuServices::Get().SpawnCrusherModel(model, SpawnPos(), SpawnRot());
            if (!copy) {
                Log::Error("[MainMenu] no crusher model " + model);
                // A model that fails is left out of the inner list, so positions there need not
                // match upgrade levels; SpawnCrusher relies only on the front and the back.
                continue;
            }
            HideGrandchild(*copy);
            copy->SetActive(false);
            copy->transform().localScale({0.3f, 0.3f, 0.3f});
            copies.emplace_back(copy);
        }
        // Pushed even when no model loaded, which keeps the outer index equal to the crusher's
        // catalogue index.
        SpawnedCrusher.push_back(std::move(copies));
    }
}

// Puts the copies back in place and hides them, then shows one for previewCrusherIndex. Vehicles
// are not touched.
void MainMenu::SpawnCrusher() {
    for (auto& list : SpawnedCrusher) {
        for (auto& c : list) {
            if (!c) continue;
            HideGrandchild(*c);
            c->transform().position(SpawnPos());
            c->transform().localScale({0.3f, 0.3f, 0.3f});
            c->SetActive(false);
        }
    }
    auto* garvo = GarvoData::Instances.get();
    const int n = previewCrusherIndex;
    if (!garvo || n < 0 || n >= static_cast<int>(SpawnedCrusher.size()) ||
        n >= garvo->CrusherCount())
        return;
    auto& list = SpawnedCrusher[n];
    if (list.empty()) return;
    // Only two looks are used: the last model at the maximum upgrade level and the first at other
    // levels. With three models and a maximum of 5, levels 0 to 4 show model 0 and level 5 shows
    // model 2.
    const bool maxed = GameDefault::GetCrusherUp(n) == garvo->crusherData->crusher[n].MaxLevel();
    if (auto* c = (maxed ? list.back() : list.front()).get()) c->SetActive(true);
}

// Changes the preview only; the stored choice stays until SelectVehicle or BuyVehicle.
// SpawnVehicle does the range check.
void MainMenu::SelectCustomVehicle(int n) {
    previewVehicleIndex = n;
    SpawnVehicle();
}

void MainMenu::SelectCustomCrusher(int n) {
    previewCrusherIndex = n;
    SpawnCrusher();
}

void MainMenu::NextVehicle() {
    // vehicleAmount starts at 0, and a remainder by zero is undefined, so browsing does nothing
    // until it is set.
    if (vehicleAmount <= 0) return;
    previewVehicleIndex = (previewVehicleIndex + 1) % vehicleAmount;
    SpawnVehicle();
    if (auto* g = UIMenuControler::Instance.get()) g->CheckVehicleInfore();
}

void MainMenu::PreviousVehicle() {
    if (vehicleAmount <= 0) return;
    // The amount is added before the remainder because -1 % 5 is -1 in C++. With five vehicles,
    // stepping back from 0 gives (0 - 1 + 5) % 5 = 4.
    previewVehicleIndex = (previewVehicleIndex - 1 + vehicleAmount) % vehicleAmount;
    SpawnVehicle();
    if (auto* g = UIMenuControler::Instance.get()) g->CheckVehicleInfore();
}

// Makes the previewed vehicle the one Play uses, and stores it so that the next Start opens on it.
void MainMenu::SelectVehicle() {
    selectedVehicleIndex = previewVehicleIndex;
    GameDefault::SelectVehicle(previewVehicleIndex);
}

void MainMenu::SelectCrusher() {
    GameDefault::SelectionCrusher(previewCrusherIndex);
    SpawnCrusher();
}

// Checks the index and the balance before writing anything, so a refused purchase leaves no trace.
// A successful one also selects the vehicle. A balance equal to the price is enough: 500 coins buy
// a vehicle costing 500 and leave 0.
void MainMenu::BuyVehicle() {
    auto* garvo = GarvoData::Instances.get();
    const int n = previewVehicleIndex;
    if (!garvo || n < 0 || n >= garvo->VehicleCount()) return;
    const int price = garvo->vehiclesData->vehicle[n].price;
    // The buy button is only enabled when the balance suffices; a direct call must not
    // drive it negative either.
    if (GameDefault::Coins() < price) return;
    selectedVehicleIndex = n;
    GameDefault::Coins(GameDefault::Coins() - price);
    GameDefault::SetVehicleOpen(n);
    GameDefault::SelectVehicle(n);
    FireBaseLog::LogBuyCar(n);
    FireBaseLog::LogSpendMoney("UpgradeBuyCar" + std::to_string(n), price);
}

// Follows the same rules as BuyVehicle, with the crusher choice kept only in GameDefault. The
// models are not refreshed here.
void MainMenu::BuyCrusher() {
    auto* garvo = GarvoData::Instances.get();
    const int n = previewCrusherIndex;
    if (!garvo || n < 0 || n >= garvo->CrusherCount()) return;
    const int price = garvo->crusherData->crusher[n].price;
    if (GameDefault::Coins() < price) return;
    GameDefault::SelectionCrusher(n);
    GameDefault::Coins(GameDefault::Coins() - price);
    GameDefault::SetCrusherOpen(n);
    FireBaseLog::LogBuyCrusher(n);
    FireBaseLog::LogSpendMoney("UpgradeBuyCrusher" + std::to_string(n), price);
}

void MainMenu::Play() {
    // Goes by the selected vehicle, not the previewed one, so a vehicle that was merely browsed is
    // switched off again before the level starts.
    for (size_t i = 0; i < spawnedVehicles.size(); ++i)
        if (auto* v = spawnedVehicles[i].get())
            v->SetActive(static_cast<int>(i) == selectedVehicleIndex);
    if (selectedVehicleIndex >= 0 &&
        selectedVehicleIndex < static_cast<int>(spawnedVehicles.size()))
        if (auto* v = spawnedVehicles[selectedVehicleIndex].get())
            MenuServices::Get().MakePlayerVehicle(*v);
    PlayerPrefs::SetInt(kSelectedVehicleKey, selectedVehicleIndex);
    CameraSelectionMode(false);
    SceneManager::LoadScene("GameScene");
}

void MainMenu::Exit() {
    Engine::Quit();
}

void MainMenu::Rate() {
    // The package id is appended directly to the configured address, so that setting has to end
    // where the id belongs.
    const std::string id = Settings::GetString("app.package_id", "com.wreckyard.game");
    MenuServices::Get().OpenUrl(
        Settings::GetString("store.rate_url", "https://wreckyard.example/store/app?id=") + id);
}

// The developer name is ignored; the page comes from the settings alone.
void MainMenu::MoreGames(const std::string&) {
    MenuServices::Get().OpenUrl(
        Settings::GetString("store.developer_url", "https://wreckyard.example/store/developer"));
}

void MainMenu::ShowInterstitial() {
    // The empty callback means nothing in the menu waits for the ad or depends on its outcome.
    MenuServices::Get().ShowInterstitial([](bool) {}, "ShowInterMain", "default", false);
}

}  // namespace wy
