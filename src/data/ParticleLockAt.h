#pragma once
// A particle flight effect: a burst flies from a start point to an end point. Listeners hear
// when the particles reach the end point and when the burst is over, each with the value the
// burst carries. The particles themselves are drawn by the renderer from this state.

#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace wy {

class ParticleLockAt : public Component {
  public:
    float flightSeconds = 0.6f;  // until the particles reach the end point
    float burstSeconds = 1.0f;   // until the burst is over
    int particleCount = 20;

    Event<int> onTarget;
    Event<int> onEmitDone;

    // Starts a burst; a burst still flying goes on as well.
    void Emit(Vector3 from, Vector3 to, int value);

    int flying() const { return flying_; }
    Vector3 from() const { return from_; }
    Vector3 to() const { return to_; }

  private:
    Routine Fly(int value);
    int flying_ = 0;
    Vector3 from_, to_;
};

}  // namespace wy
