#pragma once
// The splash scene "Splash": the start of the game (AdsSplash) with its loading screen and the
// action screen that holds the opening rectangle and the birth-year chooser.

#include <optional>
#include <string>

#include "platform/SceneManager.h"

namespace wy {

class AdsSplash;

constexpr int kSplashSceneIndex = 0;
void BuildSplash(const Scene& scene);
// Registers "Splash", "MainMenu" and "GameScene" unless they already are.
void RegisterMenuScenes();
// Registers the scenes and opens the splash (at the end of the current frame).
void StartMenuScenes();
// Parses every UI asset and checks that the screens find every element they bind: the
// message naming the file and the element, or nothing when all fit.
std::optional<std::string> CheckScreenAssets();

// What the bot and tests reach in a built splash; null where missing.
AdsSplash* FindSplash();

}  // namespace wy
