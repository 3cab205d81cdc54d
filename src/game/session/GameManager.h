#pragma once
// The level session: spawns the selected vehicle at the level's start, puts it back after a
// fall, rights it, repairs it for a rewarded video, hands the view to the crusher's camera and
// leads on to the next level, a restart or the menu.
#include <functional>
#include <string>

#include "core/GameState.h"
#include "platform/ClassState.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

namespace wy {

class LevelControler;
class VehicleSpawner;
class ButtonZfix;

class GameManager : public Component {
  public:
    static inline LiveInstance<GameManager> Instance;

    Ref<LevelControler> levels;
    Ref<GameObject> player;
    Ref<VehicleSpawner> spawnerl;
    Ref<GameObject> driveCamera;
    Ref<GameObject> controlerHub;
    Ref<Canvas> canvas;
    bool isOver = false;
    bool isCheckSaw = false;

    Ref<Image> shieldFill;
    Ref<Image> healtFill;
    Ref<Image> carHealthFill;
    Gradient healthGradient;
    Ref<Text> healthText;
    Ref<ButtonZfix> zfix;

    // Builds the level object for a level number; null when the level cannot be built.
    static inline std::function<GameObject*(int number)> levelFactory;
    static const ClassState classState;

    void LevelInit();
    void Pause();
    void Continue();
    void Restart();
    void PauseToMainMenu();
    void MainMenu();
    void NextLevel();
    void ShowInterstitial();
    void ReSpawnVehicle();
    void BtnReSpawnVehicleClick();
    void RecoverHealth();
    void FinishCamera(GameObject* cam);
    void OnHealthChanged(float ratio);
    void OnShieldChanged(float ratio);

    bool delayRespawn() const { return delayRespawn_; }
    // False when the level could not be loaded (the session then returns to the menu).
    bool levelLoaded() const { return levelLoaded_; }

    void Awake() override;
    void Start() override;

  private:
    void OnGameStateChanged(GameState current, GameState last, const StateData& data);
    void FacePointAfter(GameObject& v, Vector3 at);
    Routine RespawnCooldown();
    void AdoptVehicle(GameObject* v);

    bool delayRespawn_ = false;
    bool levelLoaded_ = false;
    Connection stateChanged_;
};

}  // namespace wy
