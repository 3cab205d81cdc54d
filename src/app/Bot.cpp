/*
 * Plays a range of levels unattended, as a state machine that Tick moves on once per frame. A
 * level normally passes through Menu, Loading, Driving, Finishing and Result, then goes straight
 * to the next Loading, back to Menu for shopping, or to Closing after the last one. A level given
 * up goes through Leaving to Menu for another try. The pilot works the screens and the driver
 * steers; engine events only set flags and counters that Tick reads. Begin must come first, as it
 * chooses the levels and subscribes.
 */
#include "app/Bot.h"

#include <algorithm>

#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/MainMenuBuilder.h"
#include "game/scenes/SplashBuilder.h"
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
#include "ui/UIAnim.h"

namespace wy {

namespace {
// Longer than this in one menu step means the bot cannot find its way.
constexpr double kMenuLimit = 60;
// The splash waits for its services and ads, each within its time-out.
constexpr double kSplashLimit = 300;
}  // namespace

Bot::Bot(const Options& options) : options_(options) {}

Bot::~Bot() = default;

void Bot::Begin() {
    trace_ = Settings::GetBool("bot.trace", false);
    // A limit below 30 is raised to it: a setting of 10 gives 30 seconds of game time.
    limit_ = std::max(30, Settings::GetInt("bot.level_seconds", 240));
    // A player who never buys anything: no garage visits between levels.
    pilot_.SetShopping(Settings::GetBool("bot.shop", true));
    auto* g = GarvoData::Instances.get();
    const int total = g ? g->totalLevel : 0;
    // A vehicle named by the settings is given to the player and driven in every level, gifts
    // and purchases notwithstanding (tests and benchmarks compare vehicles this way).
    int vehicle = Settings::GetInt("bot.vehicle", -1);
    // An index outside the vehicle list is ignored, and the bot then makes its own choices.
    if (vehicle >= 0 && g && vehicle < g->VehicleCount()) {
        keepVehicle_ = vehicle;
        GameDefault::SetVehicleOpen(vehicle);
        GameDefault::SelectVehicle(vehicle);
    }
    // Carry on where an earlier run on this data stopped: the range keeps its length.
    const int count = std::max(1, options_.levelTo - options_.levelFrom + 1);
    // Example: levels 1 to 3 asked for with LevelOpen at 2 gives a count of 3 and a first open
    // level of 3, so the run covers 3 to 5, or 3 to 4 when only four levels exist.
    const int firstOpen = GameDefault::LevelOpen() + 1;
    first_ = std::max(options_.levelFrom, std::min(firstOpen, total > 0 ? total : firstOpen));
    if (first_ > options_.levelFrom)
        Log::Infof("[Bot] levels up to {} are already completed; carrying on from level {}",
                   first_ - 1, first_);
    last_ = first_ + count - 1;
    if (total > 0) last_ = std::min(last_, total);
    level_ = first_;
    stateChanged_ = GameStateManager::OnGameStateChanged.Add(
        [this](GameState c, GameState l, const StateData& d) { OnState(c, l, d); });
    sceneLoaded_ = SceneManager::sceneLoaded().Add([this](const Scene&) { ++sceneLoads_; });
    // With a known total this happens when the range starts past the end: levelFrom 12 of 10
    // levels gives first_ 12 and last_ 10. The nothingToPlay_ flag keeps Failure from reporting
    // that no level was completed.
    if (first_ > last_ || (total > 0 && first_ > total)) {
        Log::Info("[Bot] every level is already completed");
        phase_ = Phase::Done;
        done_ = true;
        nothingToPlay_ = true;
        return;
    }
    phase_ = Phase::Splash;
    phaseStart_ = Time::unscaledTime();
}

// Leaves the phase alone, so changes during play are made in Tick and not in the middle of a state
// event. A completion outside Driving is ignored.
void Bot::OnState(GameState current, GameState, const StateData&) {
    if (current == GameState::Complete && phase_ == Phase::Driving) completeSeen_ = true;
}

// Keeps the request within what is unlocked: wanting level 5 with LevelOpen at 3 gives level 4.
int Bot::NextToOpen() const {
    return std::min(level_, GameDefault::LevelOpen() + 1);
}

// Without stuck, failure_ stays empty and the outcome rests on how many levels were completed.
void Bot::Finish(const char* why, bool stuck) {
    Log::Info(std::string("[Bot] done: ") + why);
    if (stuck) failure_ = why;
    phase_ = Phase::Done;
    done_ = true;
}

// A recorded failure comes first. Otherwise one completed level is enough for success, even if a
// later level had to be abandoned.
std::string Bot::Failure() const {
    if (!failure_.empty()) return failure_;
    if (done_ && !nothingToPlay_ && stats_.levelsCompleted == 0)
        return "no level was completed (" + closingWhy_ + ")";
    return {};
}

void Bot::LevelRequested() {
    if (keepVehicle_ >= 0) GameDefault::SelectVehicle(keepVehicle_);
    // Remembers the load count so that Loading can tell a scene loaded after this request from the
    // one already on screen.
    loadsAtRequest_ = sceneLoads_;
    completeSeen_ = false;
    wasOver_ = false;
    falls_ = 0;
    phase_ = Phase::Loading;
    phaseStart_ = Time::unscaledTime();
}

void Bot::EndLevel(bool completed) {
    BotLevelResult r;
    // The selection counts from 0 and finishing moves it on. For level 3 it is 2 while playing, so
    // an abandoned level adds 1, and 3 after completion, so nothing is added.
    r.level = GameDefault::LevelSelection() + (completed ? 0 : 1);
    r.completed = completed;
    r.gameSeconds = Time::time() - levelStart_;
    r.flips = driver_.flips();
    r.falls = falls_;
    stats_.levels.push_back(r);
    if (completed) ++stats_.levelsCompleted;
    Log::Infof("[Bot] Level {} {} in {:.1f} s of game time ({} falls, {} flips)", r.level,
               completed ? "completed" : "not completed", r.gameSeconds, falls_, r.flips);
}

void Bot::Tick() {
    if (phase_ == Phase::Done || phase_ == Phase::Idle) return;
    // Menu limits use unscaled time, so they still run out when the game's time is paused or
    // slowed.
    const double now = Time::unscaledTime();
    if (phase_ == Phase::Splash) {
        // The first scene: the bot answers its question like a player, then the menu follows.
        if (SceneManager::GetActiveScene().name == "MainMenu") {
            phase_ = Phase::Menu;
            phaseStart_ = now;
        } else if (now - phaseStart_ > kSplashLimit) {
            Finish(("the splash did not end after '" + pilot_.lastAction() + "'").c_str(), true);
        } else {
            pilot_.Splash();
        }
        return;
    }
    if (phase_ == Phase::Menu || phase_ == Phase::Closing) {
        if (phase_ == Phase::Closing) {
            // Back in the garage after the last level: the run is over.
            const auto& ui = pilot_.Menu();
            if (ui.garageAnim && ui.garageAnim->status() == UIAnimStatus::IsShow)
                Finish(closingWhy_.c_str());
            else if (now - phaseStart_ > kMenuLimit)
                Finish("the menu did not come back", true);
            return;
        }
        const int target = NextToOpen();
        // Called again on each frame while it reports Working; the pilot gets through the menu a
        // bit at a time.
        switch (pilot_.StartLevel(target)) {
            case MenuPilot::Result::Requested:
                Log::Infof("[Bot] starting level {} from the menu", target);
                ++stats_.levelsPlayed;
                LevelRequested();
                return;
            case MenuPilot::Result::Failed:
                Finish("the level list refused the level", true);
                return;
            case MenuPilot::Result::Working:
                break;
        }
        if (now - phaseStart_ > kMenuLimit)
            Finish(("the menu is stuck after '" + pilot_.lastAction() + "'").c_str(), true);
        return;
    }
    auto* gm = GameManager::Instance.get();
    if (phase_ == Phase::Loading) {
        // The scene name alone would not do: going from one level to the next, the old scene is
        // called GameScene too.
        if (sceneLoads_ == loadsAtRequest_ || SceneManager::GetActiveScene().name != "GameScene") {
            if (now - phaseStart_ > kMenuLimit) Finish("the level scene did not load", true);
            return;
        }
        if (!gm || !gm->levels) {
            // the level could not be built: the session went back to the menu
            if (now - phaseStart_ > kMenuLimit) {
                Log::Errorf("[Bot] Level {} did not start", level_);
                Finish("a level did not start", true);
            }
            return;
        }
        std::vector<BotDriver::Point> path;
        if (auto* lp = gm->levels->GetComponent<LevelPath>()) {
            for (auto& p : lp->points) path.push_back({p.position, p.speed});
        }
        // The driver needs at least two points to have a direction to follow.
        if (path.size() < 2) {
            // no marked centre line: drive from point to point of the checkpoint list
            for (int i = 0; i < gm->levels->PointCount(); ++i) {
                Vector3 p;
                if (gm->levels->PointAt(i, p)) path.push_back({p, 0});
            }
        }
        // A fresh driver per level, so the flips reported by EndLevel belong to this level alone.
        driver_ = BotDriver();
        driver_.SetPath(std::move(path));
        const auto& hud = pilot_.Hud();
        controls_ = hud.controls;
        flip_ = hud.flip;
        levelStart_ = Time::time();
        // No return here: driving starts in this same frame.
        phase_ = Phase::Driving;
    }
    if (phase_ == Phase::Driving) {
        // Tested before the time limit, so a level completed just as time runs out still counts as
        // completed.
        if (completeSeen_) {
            phase_ = Phase::Finishing;
            finishAt_ = Time::time() + 1.0;
            return;
        }
        if (Time::time() - levelStart_ > limit_) {
            Log::Warningf("[Bot] Level {}: giving up after {:.0f} s of game time", level_, limit_);
            EndLevel(false);
            phase_ = Phase::Leaving;
            phaseStart_ = now;
            return;
        }
        if (!gm || !gm->player) return;
        // Counts only the change to over; a fall that lasts many frames adds one. This stands
        // above the next return so that falls are noticed even while the controls are not in use.
        if (gm->isOver && !wasOver_) ++falls_;
        wasOver_ = gm->isOver;
        if (!controls_ || gm->isCheckSaw) return;
        auto& v = *gm->player;
        BotDriver::View view;
        view.position = v.transform().position();
        view.forward = v.transform().forward();
        view.up = v.transform().up();
        const VehicleReading reading = VehicleBridge::Read(v);
        view.speedKmh = reading.speedKmh;
        view.topSpeedKmh = reading.topSpeedKmh;
        view.boostReserve = reading.boostReserve;
        view.dt = Time::deltaTime();
        auto d = driver_.Drive(view);
        if (trace_ && Time::frameCount() % 30 == 0)
            Log::Infof(
                "[Bot] t {:.1f} pos ({:.1f}, {:.1f}, {:.1f}) up {:.2f} speed {:.0f}/{:.0f} "
                "point {} thr {:.2f} brk {:.2f} steer {:.2f} boost {}",
                Time::time() - levelStart_, view.position.x, view.position.y, view.position.z,
                view.up.y, view.speedKmh, view.topSpeedKmh, driver_.progress(), d.input.throttle,
                d.input.brake, d.input.steer, d.input.boost);
        controls_->input = d.input;
        if (d.pressFlip && flip_) flip_->Click();
        return;
    }
    if (phase_ == Phase::Finishing) {
        // Waits one second of game time after completion, which is therefore included in the
        // level's reported time.
        if (Time::time() < finishAt_) return;
        EndLevel(true);
        pilot_.Reset();
        phase_ = Phase::Result;
        phaseStart_ = now;
        return;
    }
    if (phase_ == Phase::Result) {
        // Being 0-based and already moved on, the selection equals the 1-based number of the level
        // just finished. With last_ at 5, a value of 5 means there are no more.
        const int completedLevel = GameDefault::LevelSelection();  // advanced by the finish
        const bool more = completedLevel < last_;
        // The garage only when there is something to buy; otherwise straight on.
        const auto pressed = pilot_.FinishCompletion([this, more] {
            return more && !(pilot_.shopping() && MenuPilot::CanAffordSomething());
        });
        if (pressed) {
            const bool next = *pressed;
            level_ = completedLevel + 1;
            attempts_ = 0;
            if (!more) {
                phase_ = Phase::Closing;
            } else if (next) {
                ++stats_.levelsPlayed;
                LevelRequested();
            } else {
                phase_ = Phase::Menu;
            }
            phaseStart_ = now;
        } else if (now - phaseStart_ > kMenuLimit) {
            Finish(("the completion screen is stuck after '" + pilot_.lastAction() + "'").c_str(),
                   true);
        }
        return;
    }
    if (phase_ == Phase::Leaving) {
        if (pilot_.LeaveLevel()) {
            // One more try of a level the bot could not finish, then it stops: the levels
            // after it stay locked.
            if (++attempts_ > 1) {
                closingWhy_ = "a level could not be completed";
                phase_ = Phase::Closing;
            } else {
                pilot_.Reset();
                phase_ = Phase::Menu;
            }
            phaseStart_ = now;
        } else if (now - phaseStart_ > kMenuLimit) {
            Finish("the level could not be left", true);
        }
    }
}

}  // namespace wy
