#include "game/menus/MenuServices.h"

#include "ads/AdsManager.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Log.h"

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
    auto* go = GameObject::Create(name);
    go->transform().SetPositionAndRotation(pos, rot);
    return go;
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
    // The layout the preview expects: a body whose first child holds the moving parts.
    auto* go = GameObject::Create(name);
    go->transform().SetPositionAndRotation(pos, rot);
    auto* body = GameObject::Create("Body", &go->transform());
    GameObject::Create("Jaw", &body->transform());
    return go;
}

void MenuServices::MakePlayerVehicle(GameObject& vehicle) {
    if (makePlayerVehicle) makePlayerVehicle(vehicle);
}

void MenuServices::OpenUrl(const std::string& url) {
    if (openUrl) {
        openUrl(url);
        return;
    }
    Log::Info("[Menu] open " + url);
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
