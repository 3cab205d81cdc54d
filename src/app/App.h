#pragma once

namespace wy {
// Parses the command line, boots the game and runs it until it quits; returns the exit code.
int RunApp(int argc, char** argv);
}  // namespace wy
