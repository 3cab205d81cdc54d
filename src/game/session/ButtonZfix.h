#pragma once
// Makes a HUD button pulse while switched on: grows and shrinks for 5 s, rests 3 s, again.
#include "platform/GameObject.h"

namespace wy {

class ButtonZfix : public Component {
  public:
    bool activace = false;
    float sc = 1;
    float startSc = 1;
    int step = 1;
    float scale = 0;  // growth factor; 1.2 when left 0
    float speed = 0;  // scale change per second; 0.3 when left 0
    float delayTime = 5;
    bool isDelay = false;

    void Awake() override;
    void Update() override;

  private:
    Routine Rest();
};

}  // namespace wy
