/*
 * Each Emit starts its own Fly routine, which raises the two events in turn and lowers flying_
 * before the second.
 */
#include "data/ParticleLockAt.h"

#include <algorithm>

namespace wy {

void ParticleLockAt::Emit(Vector3 from, Vector3 to, int value) {
    from_ = from;
    to_ = to;
    ++flying_;
    StartRoutine(Fly(value));
}

Routine ParticleLockAt::Fly(int value) {
    co_await Seconds(flightSeconds);
    onTarget(value);
    co_await Seconds(std::max(0.0f, burstSeconds - flightSeconds));
    --flying_;
    onEmitDone(value);
}

}  // namespace wy
