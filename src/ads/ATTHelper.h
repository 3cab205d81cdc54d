#pragma once
// The tracking-consent step the start sequences wait for. It asks the platform's consent
// prompt when the service clients are installed (the platform answers at once where it has no
// prompt) and waits for the answer, at most kMaxWaitSeconds of real time; otherwise it only
// lets one frame pass.

#include "platform/Routine.h"

namespace wy {

class ATTHelper {
  public:
    static constexpr double kMaxWaitSeconds = 30;
    static Routine DOCheckATT();
};

}  // namespace wy
