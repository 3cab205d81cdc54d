#pragma once
// The menu scene's controller: raises the menu state, keeps the previews of every vehicle and
// crusher, and starts a level.

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"
#include "platform/physics/Vehicle.h"

namespace wy {

class MainMenu : public Component {
  public:
    // The car-physics package's selected-vehicle key, written when a level starts (the game
    // itself never reads it).
    static constexpr const char* kSelectedVehicleKey = wy::kSelectedVehicleKey;

    static inline LiveInstance<MainMenu> Intances;

    std::vector<Ref<GameObject>> spawnedVehicles;
    std::vector<std::vector<Ref<GameObject>>> SpawnedCrusher;
    Ref<GameObject> spawnPosition;
    Ref<GameObject> menuCamera;
    int vehicleAmount = 0;
    int selectedVehicleIndex = 0;
    int previewVehicleIndex = 0;
    int previewCrusherIndex = 0;
    Ref<Canvas> canvas;

    void Play();
    void SpawnVehicle();
    void HideAllVehicleCrusher();
    void Exit();
    void Rate();
    void MoreGames(const std::string& developerName);
    void ShowInterstitial();

    void CreatCrusher();
    void SpawnCrusher();
    void SelectCustomVehicle(int n);
    void NextVehicle();
    void PreviousVehicle();
    void SelectVehicle();
    void BuyVehicle();
    void BuyCrusher();
    void SelectCrusher();
    void SelectCustomCrusher(int n);

    void Awake() override;
    void Start() override;

  private:
    // The menu camera's vehicle-selection mode (the showroom orbit), when it has one.
    void CameraSelectionMode(bool on);
    Vector3 SpawnPos() const;
    Quaternion SpawnRot() const;
    static void HideGrandchild(GameObject& copy);
};

}  // namespace wy
