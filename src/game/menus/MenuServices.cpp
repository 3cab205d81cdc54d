#include "game/menus/MenuServices.h"

#include "ads/AdsManager.h"
#include "game/session/CrusherModels.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/Vehicle.h"

namespace wy {

void MenuServices::ShowBanner() {
    if (showBanner) {
        showBanner();
        return;
    }
    AdsManager::ShowBanner();
}

void MenuServices::ShowBannerRectangle(int x, int y) {
    if (showBannerRectangle) {
        showBannerRectangle(x, y);
        return;
    }
    AdsManager::ShowBannerRectangle(BannerPos::LeftCenter, Vector2Int{x, y});
}

void MenuServices::HideBannerRectangle() {
    if (hideBannerRectangle) {
        hideBannerRectangle();
        return;
    }
    AdsManager::HideBannerRectangle();
}

void MenuServices::ShowInterstitial(AdDone done, const std::string& placement,
                                    const std::string& item, bool force) {
    if (showInterstitial) {
        showInterstitial(std::move(done), placement, item, force);
        return;
    }
    AdsManager::ShowInterstitial(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item, force);
}

void MenuServices::ShowVideoReward(AdDone done, const std::string& placement,
                                   const std::string& item) {
    if (showVideoReward) {
        showVideoReward(std::move(done), placement, item);
        return;
    }
    // Rewards are granted on a video watched to the end only.
    AdsManager::ShowVideoReward(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item);
}

GameObject* MenuServices::SpawnPreviewVehicle(const std::string& name, Vector3 pos,
                                              Quaternion rot) {
    if (spawnPreviewVehicle) return spawnPreviewVehicle(name, pos, rot);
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
    if (initPreviewHealth) {
        initPreviewHealth(preview, n);
        return;
    }
    if (auto* h = preview.GetComponent<VehiclesHealth>()) h->InitHealth(n);
}

GameObject* MenuServices::SpawnCrusherModel(const std::string& name, Vector3 pos, Quaternion rot) {
    if (spawnCrusherModel) return spawnCrusherModel(name, pos, rot);
    return CrusherModels::Create(name, pos, rot, nullptr, false);
}

void MenuServices::MakePlayerVehicle(GameObject& vehicle) {
    if (makePlayerVehicle) {
        makePlayerVehicle(vehicle);
        return;
    }
    auto* car = vehicle.GetComponent<VehicleController>();
    if (!car) return;
    VehicleController::SetActivePlayer(car);
    car->RegisterAsPlayer();
    car->StartEngine();
    car->SetCanControl(true);
}

void MenuServices::OpenUrl(const std::string& url) {
    if (openUrl) {
        openUrl(url);
        return;
    }
    Application::OpenURL(url);
}

void MenuServices::Reset() {
    showBanner = nullptr;
    showBannerRectangle = nullptr;
    hideBannerRectangle = nullptr;
    showInterstitial = nullptr;
    showVideoReward = nullptr;
    spawnPreviewVehicle = nullptr;
    initPreviewHealth = nullptr;
    spawnCrusherModel = nullptr;
    makePlayerVehicle = nullptr;
    openUrl = nullptr;
}

}  // namespace wy
