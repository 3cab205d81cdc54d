#pragma once
// What the menus and result screens ask of the ad layer, the car-physics package and the host
// (store pages), as one interface object. Its functions as written make the real calls: the ad
// manager (a rewarded video grants only on ShowSuccess), the car-physics package and the crusher
// models for previews, the application for web addresses. A test installs a subclass that
// watches the calls:
//
//   MenuServices::Install(someObject, std::make_unique<MyServices>());  // ends with someObject
//   MenuServices::Get().ShowBanner();

#include <functional>
#include <memory>
#include <string>

#include "core/Catalogues.h"
#include "platform/GameObject.h"

namespace wy {

class MenuServices {
  public:
    using AdDone = std::function<void(bool showSuccess)>;

    virtual ~MenuServices() = default;

    virtual void ShowBanner();
    // The medium rectangle at the left centre, moved by (x, y).
    virtual void ShowBannerRectangle(int x, int y);
    virtual void HideBannerRectangle();
    virtual void ShowInterstitial(AdDone done, const std::string& placement,
                                  const std::string& item, bool force);
    virtual void ShowVideoReward(AdDone done, const std::string& placement,
                                 const std::string& item);
    // Previews: the vehicle template `name` spawned inert (not the player's, held still, no
    // control, engine off), with a VehiclesHealth over its armour sets. Null when it is missing.
    virtual GameObject* SpawnPreviewVehicle(const std::string& name, Vector3 pos, Quaternion rot);
    // Shows the bought armour of vehicle `n` on a preview.
    virtual void InitPreviewHealth(GameObject& preview, int n);
    // A crusher model template ("Crushers/<Name>"), for show only (no colliders).
    virtual GameObject* SpawnCrusherModel(const std::string& name, Vector3 pos, Quaternion rot);
    // Hands the chosen preview to the car-physics package as the player's vehicle: the active
    // player vehicle, registered, engine running, under control.
    virtual void MakePlayerVehicle(GameObject& vehicle);
    virtual void OpenUrl(const std::string& url);

    // The installed services; these defaults when none is.
    static MenuServices& Get();
    // Installs `services` for as long as `owner` lives, in place of any installed before.
    static void Install(GameObject& owner, std::unique_ptr<MenuServices> services);
};

}  // namespace wy
