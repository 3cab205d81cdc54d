#include "app/Bot.h"

#include <algorithm>

#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/session/DriveControls.h"
#include "game/session/GameManager.h"
#include "game/session/LevelBuilder.h"
#include "game/session/LevelControler.h"
#include "game/session/VehicleBridge.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/UI.h"

namespace wy {

Bot::Bot(const Options& options) : options_(options) {}

Bot::~Bot() {
    if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
}

void Bot::Begin() {
    RegisterGameScene();
    int vehicle = Settings::GetInt("bot.vehicle", -1);
    auto* g = GarvoData::Instances;
    if (vehicle >= 0 && g && vehicle < g->VehicleCount()) {
        GameDefault::SetVehicleOpen(vehicle);
        GameDefault::SelectVehicle(vehicle);
    }
    limit_ = std::max(30, Settings::GetInt("bot.level_seconds", 240));
    stateToken_ = GameStateManager::OnGameStateChanged.Add(
        [this](GameState c, GameState l, const StateData& d) { OnState(c, l, d); });
    level_ = options_.levelFrom;
    StartLevel(level_);
}

void Bot::OnState(GameState current, GameState, const StateData&) {
    if (current == GameState::Complete && phase_ == Phase::Driving) completeSeen_ = true;
}

void Bot::StartLevel(int number) {
    auto* g = GarvoData::Instances;
    int total = g ? g->totalLevel : 0;
    if (number > options_.levelTo || number < 1 || (total > 0 && number > total)) {
        phase_ = Phase::Done;
        done_ = true;
        return;
    }
    GameDefault::LevelSelection(number - 1);
    completeSeen_ = false;
    wasOver_ = false;
    falls_ = 0;
    Time::timeScale(1);
    if (!SceneManager::LoadScene("GameScene")) {
        Log::Error("[Bot] GameScene cannot be loaded; stopping");
        phase_ = Phase::Done;
        done_ = true;
        return;
    }
    ++stats_.levelsPlayed;
    phase_ = Phase::Loading;
    levelStart_ = Time::time();
}

void Bot::EndLevel(bool completed) {
    BotLevelResult r;
    r.level = level_;
    r.completed = completed;
    r.gameSeconds = Time::time() - levelStart_;
    r.flips = driver_.flips();
    r.falls = falls_;
    stats_.levels.push_back(r);
    if (completed) ++stats_.levelsCompleted;
    Log::Infof("[Bot] Level {} {} in {:.1f} s of game time ({} falls, {} flips)", level_,
               completed ? "completed" : "not completed", r.gameSeconds, falls_, r.flips);
    ++level_;
    StartLevel(level_);
}

void Bot::Tick() {
    if (phase_ == Phase::Done || phase_ == Phase::Idle) return;
    auto* gm = GameManager::Instance;
    if (phase_ == Phase::Loading) {
        if (!gm || !gm->levels) {
            // the level could not be built: the session went back to the menu
            if (Time::time() - levelStart_ > 2) {
                Log::Errorf("[Bot] Level {} did not start", level_);
                EndLevel(false);
            }
            return;
        }
        std::vector<BotDriver::Point> path;
        if (auto* lp = gm->levels->GetComponent<LevelPath>()) {
            for (auto& p : lp->points) path.push_back({p.position, p.speed});
        }
        if (path.size() < 2) {
            // no marked centre line: drive from point to point of the checkpoint list
            for (int i = 0; i < gm->levels->PointCount(); ++i) {
                Vector3 p;
                if (gm->levels->PointAt(i, p)) path.push_back({p, 0});
            }
        }
        driver_ = BotDriver();
        driver_.SetPath(std::move(path));
        phase_ = Phase::Driving;
    }
    if (phase_ == Phase::Driving) {
        if (completeSeen_) {
            phase_ = Phase::Finishing;
            finishAt_ = Time::time() + 1.0;
            return;
        }
        if (Time::time() - levelStart_ > limit_) {
            Log::Warningf("[Bot] Level {}: giving up after {:.0f} s of game time", level_, limit_);
            EndLevel(false);
            return;
        }
        if (!gm || !gm->player) return;
        if (gm->isOver && !wasOver_) ++falls_;
        wasOver_ = gm->isOver;
        auto hud = FindGameSceneHud();
        if (!hud.controls || gm->isCheckSaw) return;
        auto& v = *gm->player;
        BotDriver::View view;
        view.position = v.transform().position();
        view.forward = v.transform().forward();
        view.up = v.transform().up();
        view.speedKmh = VehicleBridge::SpeedKmh(v);
        view.topSpeedKmh = VehicleBridge::TopSpeed(v);
        view.boostReserve = VehicleBridge::BoostReserve(v);
        view.dt = Time::deltaTime();
        auto d = driver_.Drive(view);
        hud.controls->input = d.input;
        if (d.pressFlip && hud.flip) hud.flip->Click();
        return;
    }
    if (phase_ == Phase::Finishing && Time::time() >= finishAt_) EndLevel(true);
}

}  // namespace wy
