#pragma once
// The tracking-consent step the start sequences wait for. This platform has no consent prompt,
// so the step only lets one frame pass.

#include "platform/Routine.h"

namespace wy {

class ATTHelper {
  public:
    static Routine DOCheckATT();
};

}  // namespace wy
