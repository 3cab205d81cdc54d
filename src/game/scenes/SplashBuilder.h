#pragma once
// The splash scene's plain start: time scale 1, then the menu.

#include <optional>
#include <string>

#include "platform/SceneManager.h"

namespace wy {

constexpr int kSplashSceneIndex = 0;
void BuildSplash(const Scene& scene);
// Registers "Splash", "MainMenu" and "GameScene" unless they already are.
void RegisterMenuScenes();
// Registers the scenes and opens the splash (at the end of the current frame).
void StartMenuScenes();
// Parses every UI asset and checks that the screens find every element they bind: the
// message naming the file and the element, or nothing when all fit.
std::optional<std::string> CheckScreenAssets();

}  // namespace wy
