#include "game/scenes/GameSceneScreens.h"

namespace wy {

void BuildGameSceneScreens(Canvas&, GameManager&) {}

}  // namespace wy
