#pragma once
// The interface as JSON, for tests and outside tools that need to find what to click: every
// element of every screen-space canvas (inactive ones too), with its path from the canvas
// ("MenuCanvas/Garage/Actions/Play"), its kind, whether it is shown, its text and its rectangle
// in window pixels from the top left.

#include <nlohmann/json.hpp>

#include <filesystem>

#include "platform/Math.h"

namespace wy {

class UIDump {
  public:
    // Lays the interface out for a screen of `screen` pixels (inactive branches too) and lists
    // it; rectangles are divided by `pixelRatio` (framebuffer pixels per window pixel).
    static nlohmann::json Tree(Vector2 screen, float pixelRatio = 1);
    // Writes Tree() to `file` through a temporary file and a rename; false (logged) on failure.
    static bool Write(const std::filesystem::path& file, Vector2 screen, float pixelRatio = 1);
};

}  // namespace wy
