/*
 * Supplies the default behaviour behind the menus' service interface by forwarding to the ad
 * manager, the vehicle templates, the crusher models and the application. Callers go through Get,
 * which asks a single shared slot, so an installed subclass replaces these calls without changes
 * to the screens. Ad results are reduced to one success flag on the way back.
 */
#include "game/menus/MenuServices.h"

#include "ads/AdsManager.h"
#include "game/session/CrusherModels.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/ServiceSlot.h"
#include "platform/physics/Vehicle.h"

namespace wy {

namespace {
// A local static is built on first use, so the slot is ready even if something asks for it during
// static initialisation.
ServiceSlot<MenuServices>& Slot() {
    static ServiceSlot<MenuServices> slot;
    return slot;
}
}  // namespace

MenuServices& MenuServices::Get() {
    return Slot().Get();
}

void MenuServices::Install(GameObject& owner, std::unique_ptr<MenuServices> services) {
    Slot().Install(owner, std::move(services));
}

void MenuServices::ShowBanner() {
    AdsManager::ShowBanner();
}

void MenuServices::ShowBannerRectangle(int x, int y) {
    AdsManager::ShowBannerRectangle(BannerPos::LeftCenter, Vector2Int{x, y});
}

void MenuServices::HideBannerRectangle() {
    AdsManager::HideBannerRectangle();
}

void MenuServices::ShowInterstitial(AdDone done, const std::string& placement,
                                    const std::string& item, bool force) {
    // The callback is captured by copy because the ad can finish after this function has returned.
    // Only ShowSuccess is reported as true, and an empty callback is accepted.
    AdsManager::ShowInterstitial(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item, force);
}

void MenuServices::ShowVideoReward(AdDone done, const std::string& placement,
                                   const std::string& item) {
    // Rewards are granted on a video watched to the end only.
    AdsManager::ShowVideoReward(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item);
}

// Returns null if either the template or the spawn fails, and MainMenu::Start then keeps an empty
// slot for it.
GameObject* MenuServices::SpawnPreviewVehicle(const std::string& name, Vector3 pos,
                                              Quaternion rot) {
    auto tpl = VehicleTemplate::Load(name);  // a refusal is logged with its reason
    if (!tpl) return nullptr;
    auto* car = SpawnVehicle(tpl, pos, rot, VehicleSpawnMode::Preview);
    if (!car) return nullptr;
    GameObject& go = car->gameObject();
    Engine::BuildScope scope;  // the armour list is in place before the health wakes
    auto* health = go.AddComponent<VehiclesHealth>();
    for (const auto& set : car->armour) health->UpgradeVehicle.push_back(set);
    return &go;
}

void MenuServices::InitPreviewHealth(GameObject& preview, int n) {
    if (auto* h = preview.GetComponent<VehiclesHealth>()) h->InitHealth(n);
}

GameObject* MenuServices::SpawnCrusherModel(const std::string& name, Vector3 pos, Quaternion rot) {
    return CrusherModels::Create(name, pos, rot, nullptr, false);
}

// Makes the car the active player before registering it, and gives control last, once the engine
// has been started. An object without a VehicleController is left unchanged.
void MenuServices::MakePlayerVehicle(GameObject& vehicle) {
    auto* car = vehicle.GetComponent<VehicleController>();
    if (!car) return;
    VehicleController::SetActivePlayer(car);
    car->RegisterAsPlayer();
    car->StartEngine();
    car->SetCanControl(true);
}

void MenuServices::OpenUrl(const std::string& url) {
    Application::OpenURL(url);
}

}  // namespace wy
