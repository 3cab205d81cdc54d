#pragma once
// What the menus and result screens ask of the ad layer, the car-physics package and the host
// (store pages), as replaceable hooks. An empty hook goes to the real service: the ad manager (a
// rewarded video grants only on ShowSuccess), the car-physics package and the crusher models for
// previews, the application for web addresses.

#include <functional>
#include <string>

#include "core/Catalogues.h"
#include "platform/GameObject.h"

namespace wy {

class MenuServices {
  public:
    using AdDone = std::function<void(bool showSuccess)>;

    static inline std::function<void()> showBanner;
    // The medium rectangle at the left centre, moved by (x, y).
    static inline std::function<void(int x, int y)> showBannerRectangle;
    static inline std::function<void()> hideBannerRectangle;
    static inline std::function<void(AdDone, const std::string& placement, const std::string& item,
                                     bool force)>
        showInterstitial;
    static inline std::function<void(AdDone, const std::string& placement, const std::string& item)>
        showVideoReward;

    // Previews: the vehicle template `name` spawned inert (not the player's, held still, no
    // control, engine off), with a VehiclesHealth over its armour sets. Null when it is missing.
    static inline std::function<GameObject*(const std::string& name, Vector3 pos, Quaternion rot)>
        spawnPreviewVehicle;
    // Shows the bought armour of vehicle `n` on a preview.
    static inline std::function<void(GameObject& preview, int n)> initPreviewHealth;
    // A crusher model template ("Crushers/<Name>"), for show only (no colliders).
    static inline std::function<GameObject*(const std::string& name, Vector3 pos, Quaternion rot)>
        spawnCrusherModel;
    // Hands the chosen preview to the car-physics package as the player's vehicle: the active
    // player vehicle, registered, engine running, under control.
    static inline std::function<void(GameObject& vehicle)> makePlayerVehicle;
    static inline std::function<void(const std::string& url)> openUrl;

    static void ShowBanner();
    static void ShowBannerRectangle(int x, int y);
    static void HideBannerRectangle();
    static void ShowInterstitial(AdDone done, const std::string& placement, const std::string& item,
                                 bool force);
    static void ShowVideoReward(AdDone done, const std::string& placement, const std::string& item);
    static GameObject* SpawnPreviewVehicle(const std::string& name, Vector3 pos, Quaternion rot);
    static void InitPreviewHealth(GameObject& preview, int n);
    static GameObject* SpawnCrusherModel(const std::string& name, Vector3 pos, Quaternion rot);
    static void MakePlayerVehicle(GameObject& vehicle);
    static void OpenUrl(const std::string& url);

    // Empties every hook (tests).
    static void Reset();
};

}  // namespace wy
