#include "ads/ATTHelper.h"

namespace wy {

Routine ATTHelper::DOCheckATT() {
    co_await NextFrame();
}

}  // namespace wy
