#pragma once
// Creates the objects that live for the whole run and opens the first scene.

#include "app/Options.h"

namespace wy {

// False when the game cannot start (the reason is logged).
bool BootGame(const Options& options);

}  // namespace wy
