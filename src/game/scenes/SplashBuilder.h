#pragma once
// The splash scene's plain start: time scale 1, then the menu.

#include "platform/SceneManager.h"

namespace wy {

constexpr int kSplashSceneIndex = 0;
void BuildSplash(const Scene& scene);
// Registers "Splash" and "MainMenu" unless they already are.
void RegisterMenuScenes();

}  // namespace wy
