/*
 * Runs one level session from load to exit. Awake publishes the instance and subscribes to state
 * changes; Start then calls LevelInit, which builds the level, spawns the vehicle at its start
 * point and passes it to AdoptVehicle. Later placements of the vehicle go through FacePointAfter,
 * with the level's numberPos choosing the points. If the level or the vehicle cannot be made, the
 * session returns to the menu and levelLoaded_ stays false. The time scale is global, so Restart
 * and PauseToMainMenu restore it before they load a scene.
 */
#include "game/session/GameManager.h"

#include <cmath>
#include <string>

#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/session/ButtonZfix.h"
#include "game/session/LevelBuilder.h"
#include "game/session/LevelControler.h"
#include "game/session/SessionServices.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehicleSpawner.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace wy {

// A reset of the class state drops the factory, so LevelInit goes back to LevelBuilder::Load.
const ClassState GameManager::classState([] { levelFactory = nullptr; });

namespace {
std::string SelectedVehicleName() {
    auto* g = GarvoData::Instances.get();
    return g ? g->VehicleName(GameDefault::SelectVehicle()) : std::string();
}
}  // namespace

void GameManager::Awake() {
    if (canvas) {
        if (auto* cam = SessionServices::Get().CameraUI()) canvas->worldCamera = cam;
    }
    SessionServices::Get().ListenerVolume(0);
    SessionServices::Get().ListenerVolume(1);
    // Reset by hand, because the state handler is added only after Play has been called below.
    isOver = false;
    isCheckSaw = false;
    GameStateManager::Play({});
    Instance.Replace(this);
    stateChanged_ =
        GameStateManager::OnGameStateChanged.Add(this, &GameManager::OnGameStateChanged);
    GameDefault::recoverHealth = false;
}

void GameManager::Start() {
    // The selection counts from 0 and level numbers from 1, so selection 0 opens level 1.
    int number = GameDefault::LevelSelection() + 1;
    SessionServices::Get().LogLevelStart(number, SelectedVehicleName());
    SessionServices::Get().LogLevelStartAll(number);
    LevelInit();
    SessionServices::Get().ShowBanner();
}

void GameManager::LevelInit() {
    int number = GameDefault::LevelSelection() + 1;
    GameObject* level = levelFactory ? levelFactory(number) : LevelBuilder::Load(number);
    auto* ctl = level ? level->GetComponent<LevelControler>() : nullptr;
    // A level without a LevelControler on its root counts as failed, and whatever was built is
    // destroyed before leaving.
    if (!ctl) {
        Log::Errorf("[GameManager] Level {} could not be loaded; back to the menu", number);
        if (level) Destroy(level);
        SceneManager::LoadScene("MainMenu");
        return;
    }
    levels = ctl;
    GameObject* v = nullptr;
    if (spawnerl && ctl->startPoint) v = spawnerl->SpawnPlayer(*ctl->startPoint);
    if (!v) {
        Log::Errorf(
            "[GameManager] Level {}: the selected vehicle could not be spawned; back to "
            "the menu",
            number);
        SceneManager::LoadScene("MainMenu");
        return;
    }
    levelLoaded_ = true;
    AdoptVehicle(v);
}

// Used for the first spawn and for the replacement after a repair, so that the manager and the
// level point at the same vehicle.
void GameManager::AdoptVehicle(GameObject* v) {
    player = v;
    if (levels) levels->player = v;
    VehicleBridge::AddTriggerBox(*v);
}

void GameManager::Pause() {
    GameStateManager::Pause();
    Time::timeScale(0);
}

void GameManager::Continue() {
    Time::timeScale(1);
}

void GameManager::Restart() {
    Time::timeScale(1);
    SceneManager::LoadScene("GameScene");
}

void GameManager::PauseToMainMenu() {
    // Pause sets the scale to 0; without this the menu would open with time stopped.
    Time::timeScale(1);
    SceneManager::LoadScene("MainMenu");
}

void GameManager::MainMenu() {
    SceneManager::LoadScene("MainMenu");
}

void GameManager::NextLevel() {
    auto* g = GarvoData::Instances.get();
    int total = g ? g->totalLevel : 0;
    // The selection is tested, not advanced, here. With 10 levels, selection 9 loads level 10 and
    // selection 10 goes to the menu.
    SceneManager::LoadScene(GameDefault::LevelSelection() < total ? "GameScene" : "MainMenu");
}

void GameManager::ShowInterstitial() {
    SessionServices::Get().ShowInterstitial([](bool) {}, "ShowInterComplete", "default", false);
}

void GameManager::FacePointAfter(GameObject& v, Vector3 at) {
    Quaternion rot = v.transform().rotation();
    Vector3 next;
    if (levels && levels->PointAt(levels->numberPos + 1, next)) {
        Vector3 dir = next - at;
        // Points closer together than 0.001 give no usable direction, so the current rotation
        // stays.
        if (dir.sqrMagnitude() > 1e-6f) rot = Quaternion::LookRotation(dir);
    } else {
        Log::Warningf("[GameManager] no point after {} to face; the vehicle keeps its heading",
                      levels ? levels->numberPos : -1);
    }
    VehicleBridge::Teleport(v, at, rot);
}

void GameManager::ReSpawnVehicle() {
    if (!player || !levels) return;
    Vector3 at;
    if (!levels->PointAt(levels->numberPos, at)) {
        Log::Warningf("[GameManager] no point {} to put the vehicle back to; it stays where it is",
                      levels->numberPos);
        return;
    }
    FacePointAfter(*player, at);
}

Routine GameManager::RespawnCooldown() {
    co_await Seconds(1);
    delayRespawn_ = false;
}

void GameManager::BtnReSpawnVehicleClick() {
    if (delayRespawn_) return;
    delayRespawn_ = true;
    if (!player) player = GameObject::FindWithTag("Player");
    // The position is kept and only the rotation changes; ReSpawnVehicle instead moves the vehicle
    // to the level's current point.
    if (player && levels) FacePointAfter(*player, player->transform().position());
    StartRoutine(RespawnCooldown());
}

void GameManager::RecoverHealth() {
    if (!healtFill || healtFill->fillAmount >= 1) return;
    Ref<GameManager> self(this);
    SessionServices::Get().ShowVideoReward(
        [self](bool showSuccess) {
            // The result may arrive after the session has gone, so the callback holds a Ref and
            // tests it instead of using a bare this.
            if (!showSuccess || !self) return;
            auto* gm = self.get();
            if (!gm->player || !gm->spawnerl) return;
            GameDefault::recoverHealth = true;
            // The pose is read before Destroy, and the tag is cleared so that a search for
            // "Player" does not find the outgoing vehicle.
            Vector3 pos = gm->player->transform().position();
            Quaternion rot = gm->player->transform().rotation();
            gm->player->tag = "Untagged";
            Destroy(gm->player.get());
            GameObject* v = gm->spawnerl->SpawnPlayer(pos, rot);
            if (!v) return;
            gm->FacePointAfter(*v, pos);
            gm->AdoptVehicle(v);
        },
        "RecoverHealth", "default");
}

void GameManager::FinishCamera(GameObject* cam) {
    // The handover runs once per session; later calls change nothing.
    if (isCheckSaw) return;
    isCheckSaw = true;
    if (spawnerl && spawnerl->lastSpawned())
        if (auto* h = spawnerl->lastSpawned()->GetComponent<VehiclesHealth>())
            GameDefault::hpVehicleFinish = h->GetHealth();
    if (controlerHub) controlerHub->SetActive(false);
    if (!cam) return;
    // The camera's own pose is the end of the glide, so it is saved before the camera is moved to
    // the driving camera's place.
    Vector3 targetPos = cam->transform().position();
    Quaternion targetRot = cam->transform().rotation();
    if (driveCamera) {
        cam->transform().SetPositionAndRotation(driveCamera->transform().position(),
                                                driveCamera->transform().rotation());
        driveCamera->SetActive(false);
    }
    cam->SetActive(true);
    Tweens::DOMove(cam->transform(), targetPos, 2).SetTarget(cam);
    Tweens::DORotate(cam->transform(), targetRot, 2).SetTarget(cam);
}

void GameManager::OnHealthChanged(float ratio) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode
    float percent = std::nearbyint(ratio * 100.0f);
    // A ratio of 0.125 gives 12.5 and shows 12%; 0.375 gives 37.5 and shows 38%.
    if (healthText) healthText->text = Format::Float(percent) + "%";
    if (zfix) zfix->activace = ratio < 0.5f;
    // Keeps a sliver of the bar visible: at ratio 0 it is filled to 0.02 while the text reads 0%.
    float f = std::max(ratio, 0.02f);
    if (healtFill) healtFill->FillAmount(f);
    if (carHealthFill) carHealthFill->color = healthGradient.Evaluate(f);
}

void GameManager::OnShieldChanged(float ratio) {
    if (shieldFill) shieldFill->FillAmount(ratio);
}

void GameManager::OnGameStateChanged(GameState current, GameState, const StateData&) {
    switch (current) {
        case GameState::Play:
            isOver = false;
            Time::timeScale(1);
            break;
        case GameState::GameOver:
            isOver = true;
            break;
        case GameState::Complete: {
            int level = GameDefault::LevelSelection();
            SessionServices::Get().LogLevelWin(level, SelectedVehicleName());
            SessionServices::Get().LogLevelWinAll(level);
            break;
        }
        default:
            break;
    }
}

}  // namespace wy
