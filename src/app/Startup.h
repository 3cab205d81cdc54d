#pragma once
// The game's start: consent, the player data, the ad and analytics services and the remote
// configuration, in that order, then the splash and the menu.

#include "platform/GameObject.h"

namespace wy {

class StartupSequence : public Component {
  public:
    // Runs once the sequence has handed over to the scenes.
    static inline bool Finished = false;

    void Start() override;

  private:
    Routine Run();
};

}  // namespace wy
