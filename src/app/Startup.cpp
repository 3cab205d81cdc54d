/*
 * Calls StartMenuScenes at start, then destroys its own game object.
 */
#include "app/Startup.h"

#include "game/scenes/SplashBuilder.h"

namespace wy {

void StartupSequence::Start() {
    StartMenuScenes();
    Destroy(&gameObject());
}

}  // namespace wy
