#pragma once
// The level scene's result and pause screens, built into the HUD canvas by the menus.
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class GameManager;

void BuildGameSceneScreens(Canvas& canvas, GameManager& manager);

}  // namespace wy
