#pragma once
// The game's start: it opens the splash scene, whose AdsSplash runs the tracking consent, the
// player data, the AdMob client, the analytics and remote configuration and the ad layer, in
// that order, before it switches to the menu.

#include "platform/GameObject.h"

namespace wy {

class StartupSequence : public Component {
  public:
    void Start() override;
};

}  // namespace wy
