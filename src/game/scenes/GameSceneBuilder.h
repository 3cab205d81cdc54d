#pragma once
// The level scene "GameScene": the session controller, the vehicle spawner, the driving camera
// and the HUD (speed, health, shield, driving controls, the button that rights the vehicle,
// repair and pause).
#include "platform/SceneManager.h"

namespace wy {

constexpr int kGameSceneIndex = 2;

void BuildGameScene(const Scene& scene);
// Registers "GameScene" unless it already is.
void RegisterGameScene();
// Checks that the level scene's screen assets hold every element it binds; throws
// UIAssetError naming the file and the element.
void CheckGameSceneAssets();

// What the bot and tests reach in a built scene.
class GameManager;
class DriveControls;
class Button;
struct GameSceneHud {
    GameManager* manager = nullptr;
    DriveControls* controls = nullptr;
    Button* flip = nullptr;
    Button* repair = nullptr;
    Button* pause = nullptr;
};
// The HUD of the current "GameScene"; all null outside it.
GameSceneHud FindGameSceneHud();

}  // namespace wy
