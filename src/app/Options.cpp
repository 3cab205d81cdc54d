/*
 * Turns the command line into an Options value, or into an exit code when the program should stop
 * instead. ParseOptions lets CLI11 fill most fields directly, while the level range and the size
 * arrive as text and pass through their own parsers. Only after that does it consult the
 * environment, to settle what the flags left open: headless mode and the data directory.
 * TimeLimitReached takes no part in parsing and compares the running clocks with a limit.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "platform/Time.h"

namespace wy {

bool ParseLevelRange(const std::string& text, int& from, int& to) {
    auto parse = [](const std::string& s, int& out) {
        // The cap of six digits keeps std::stoi within int, as 999999 is the largest value it can
        // meet. Refusing an empty string is what rejects "3-" and "-7".
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        out = std::stoi(s);
        return out >= 1;
    };
    auto dash = text.find('-');
    if (dash == std::string::npos) {
        if (!parse(text, from)) return false;
        to = from;
        return true;
    }
    // Only the first dash splits, so "3-7-9" fails on the dash left in "7-9". The outputs may
    // already be written when this returns false: "7-3" leaves from at 7 and to at 3.
    return parse(text.substr(0, dash), from) && parse(text.substr(dash + 1), to) && from <= to;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    // Both sides must exist and have at most five digits, which keeps std::stoi in range. For
    // "540x1170" x is 3 and the size is 8, so 8 - 3 = 5 passes the limit of 6, which counts the
    // 'x' itself.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 || text.size() - x > 6)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    // Written only after every check has passed, so a rejected text leaves the caller's values as
    // they were.
    width = w;
    height = h;
    return true;
}

std::string DefaultDataDir() {
    // A variable that is set but empty counts as not set and falls through to the next choice.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/wreckyard";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/wreckyard";
    return "./wreckyard-data";
}

bool TimeLimitReached(double limit) {
    return limit > 0 && std::max(Time::time(), Time::unscaledTime()) >= limit;
}

std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App app{"Wreckyard: drive, crush, collect."};
    std::string levels, size;
    app.add_flag("--headless", o.headless, "No window (the default when there is no display)");
    app.add_flag("--autoplay", o.autoplay, "The bot plays through the menus and the levels");
    app.add_option("--levels", levels, "Levels the bot plays, A-B (1-based)");
    app.add_option("--data-dir", o.dataDir, "Preferences, save file and artifacts");
    app.add_option("--settings", o.settingsFile, "JSON settings layered over the defaults");
    app.add_option("--seed", o.seed, "The one random seed");
    app.add_option("--summary", o.summaryFile, "Write a JSON summary at exit (- for stdout)");
    app.add_option("--events", o.eventsFile,
                   "Write what the run did (levels, falls, ads, purchases) as JSON lines");
    app.add_option("--log-level", o.logLevel, "info, warning, error or off")
        ->check(CLI::IsMember({"info", "warning", "warn", "error", "off"}));
    app.add_option("--frames", o.frames, "Frames to run when the bot does not play")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--max-game-seconds", o.maxGameSeconds,
                   "Stop after this much game time (or unscaled time)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--watch", o.watch,
                 "Pace the simulated clock to real time: the headless run, watched");
    app.add_option("--size", size, "Window or offscreen size, WxH (default 540x1170)");
    app.add_option("--screenshot", o.screenshotFile, "Save the last frame before exit as a PNG");
    app.add_option("--dump-ui", o.dumpUiFile,
                   "Write the interface (paths, kinds, texts, pixel rectangles) as JSON at exit; "
                   "in debug mode also on every key press");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help through the same exception type as real errors; exit prints the
        // fitting text and returns the matching code.
        exitCode = app.exit(e);
        return std::nullopt;
    }
    if (!levels.empty()) {
        if (!ParseLevelRange(levels, o.levelFrom, o.levelTo)) {
            std::cerr << "--levels: expected A-B with 1 <= A <= B, got '" << levels << "'\n";
            exitCode = 2;
            return std::nullopt;
        }
        o.levelsGiven = true;
    }
    if (!size.empty()) {
        if (!ParseSize(size, o.width, o.height)) {
            std::cerr << "--size: expected WxH with sides from 16 to 8192, got '" << size << "'\n";
            exitCode = 2;
            return std::nullopt;
        }
        o.sizeGiven = true;
    }
    if (!o.headless) {
        const char* d = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        // Headless is only ever switched on here, and only if both display variables are missing
        // or empty.
        if (!(d && *d) && !(w && *w)) o.headless = true;
    }
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    return o;
}

}  // namespace wy
