#pragma once
// The bot behind --autoplay: it plays the requested levels with what a player has. For each
// level of the range it opens "GameScene", drives with BotDriver, and once the level is
// complete moves on to the next one itself.
#include <vector>

#include "app/BotDriver.h"
#include "app/Options.h"
#include "core/GameState.h"
#include "platform/Event.h"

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

  protected:
    Options options_;

  private:
    enum class Phase { Idle, Loading, Driving, Finishing, Done };
    void StartLevel(int number);
    void EndLevel(bool completed);
    void OnState(GameState current, GameState last, const StateData& data);

    Phase phase_ = Phase::Idle;
    BotDriver driver_;
    BotStats stats_;
    int level_ = 0;
    double levelStart_ = 0;
    double finishAt_ = 0;
    double limit_ = 240;
    bool completeSeen_ = false;
    bool done_ = false;
    bool wasOver_ = false;
    int falls_ = 0;
    EventToken stateToken_ = 0;
};

}  // namespace wy
