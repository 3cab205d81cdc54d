#pragma once
// The command line of wreckyard.

#include <cstdint>
#include <optional>
#include <string>

namespace wy {

struct Options {
    bool headless = false;
    bool autoplay = false;
    int levelFrom = 1;  // 1-based, inclusive
    int levelTo = 1;
    bool levelsGiven = false;
    std::string dataDir;
    std::string settingsFile;
    uint64_t seed = 1;
    std::string summaryFile;  // "-" is standard output
    std::string eventsFile;   // what the run did, one JSON object a line; empty: none
    std::string logLevel = "info";
    int frames = 0;             // frames to run without the bot; 0 picks a default
    double maxGameSeconds = 0;  // a stop for runs that would not end by themselves; 0: none
    bool watch = false;         // simulated clock paced to real time
    int width = 540;            // window (logical pixels) or offscreen size
    int height = 1170;
    bool sizeGiven = false;
    std::string screenshotFile;  // the last frame before exit, as a PNG
    std::string dumpUiFile;      // the interface as JSON at exit (and on key presses in debug mode)
};

// Parses argv. On error or --help returns nullopt and sets exitCode (0 for --help).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// "540x1170"; false unless both sides are 16..8192.
bool ParseSize(const std::string& text, int& width, int& height);

// "3-7" or "4"; false for anything else (bounds must be positive and in order).
bool ParseLevelRange(const std::string& text, int& from, int& to);

// The user's data directory for the game (XDG data home).
std::string DefaultDataDir();

// True once a run with --max-game-seconds `limit` should stop: game time or unscaled time,
// which goes on while the game is held at time scale 0 (a full-screen ad), has reached it.
// Never with a limit of 0.
bool TimeLimitReached(double limit);

}  // namespace wy
