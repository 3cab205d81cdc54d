#pragma once
// The bot behind --autoplay: it plays the requested levels with what a player has.

#include "app/Options.h"

namespace wy {

class Bot {
  public:
    explicit Bot(const Options& options) : options_(options) {}
    virtual ~Bot() = default;
    // Called once after the game has booted.
    virtual void Begin() {}
    // Called every frame after the engine step.
    virtual void Tick() {}
    // True once the bot has played everything it was asked to.
    virtual bool Done() const { return true; }

  protected:
    Options options_;
};

}  // namespace wy
