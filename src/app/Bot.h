#pragma once
// The bot behind --autoplay: it plays the requested levels with what a player has, with button
// presses only: garage -> crusher mode -> level list -> the level, which it drives with
// BotDriver -> the completion screen (gift vehicle, triple reward) -> the next level. Between
// levels it goes back to the garage when it can afford a purchase or an upgrade (unless the
// setting bot.shop is false). On a data
// directory that already holds progress it carries on from the first level not yet completed.
#include <string>
#include <vector>

#include "app/BotDriver.h"
#include "app/MenuPilot.h"
#include "app/Options.h"
#include "core/GameState.h"
#include "game/session/DriveControls.h"
#include "platform/Event.h"
#include "platform/UI.h"

namespace wy {

struct BotLevelResult {
    int level = 0;  // 1-based
    bool completed = false;
    double gameSeconds = 0;  // from the scene load to Complete (or giving up)
    int flips = 0;
    int falls = 0;
};

struct BotStats {
    int levelsPlayed = 0;
    int levelsCompleted = 0;
    std::vector<BotLevelResult> levels;
};

class Bot {
  public:
    explicit Bot(const Options& options);
    virtual ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;
    // Called once after the game has booted.
    virtual void Begin();
    // Called every frame after the engine step.
    virtual void Tick();
    // True once the bot has played everything it was asked to.
    virtual bool Done() const { return done_; }
    const BotStats& stats() const { return stats_; }
    // Why the run failed, or empty: a level that could not be loaded or a screen the bot could
    // not get past, or, once done, no level completed at all.
    std::string Failure() const;
    // The levels this run plays, after taking the stored progress into account.
    int firstLevel() const { return first_; }
    int lastLevel() const { return last_; }

  protected:
    Options options_;

  private:
    enum class Phase {
        Idle,
        Splash,
        Menu,
        Loading,
        Driving,
        Finishing,
        Result,
        Leaving,
        Closing,
        Done
    };
    // The level to start from the menu: the target, or the first locked level before it.
    int NextToOpen() const;
    // `stuck`: the bot could not go on (as opposed to having played what it could).
    void Finish(const char* why, bool stuck = false);
    void LevelRequested();
    void EndLevel(bool completed);
    void OnState(GameState current, GameState last, const StateData& data);

    Phase phase_ = Phase::Idle;
    BotDriver driver_;
    MenuPilot pilot_;
    BotStats stats_;
    int first_ = 1;
    int last_ = 1;
    int level_ = 0;
    int attempts_ = 0;
    double levelStart_ = 0;
    double finishAt_ = 0;
    double phaseStart_ = 0;
    double limit_ = 240;
    bool completeSeen_ = false;
    bool done_ = false;
    bool wasOver_ = false;
    bool trace_ = false;
    int falls_ = 0;
    int keepVehicle_ = -1;
    std::string closingWhy_ = "all levels played";
    std::string failure_;
    bool nothingToPlay_ = false;  // every level asked for was completed before this run
    int sceneLoads_ = 0;
    int loadsAtRequest_ = 0;
    Connection stateChanged_;
    Connection sceneLoaded_;
    // The HUD's pedals and the button that rights the vehicle, found once per level.
    Ref<DriveControls> controls_;
    Ref<Button> flip_;
};

}  // namespace wy
