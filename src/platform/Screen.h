#pragma once
// The screen the game is shown on: its size in pixels, its density, the safe area (the part
// not covered by notches and rounded corners) and its orientation. The windowed front end
// reports changes (resize, rotation, another monitor); headless runs keep the default of a
// tall phone. Every change raises OnChanged.

#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace wy {

enum class ScreenOrientation : int { Portrait = 0, Landscape = 1 };

struct ScreenMetrics {
    int width = 1080;
    int height = 2340;
    float dpi = 420;
    // x, y from the top left, in pixels.
    float safeX = 0, safeY = 0, safeW = 1080, safeH = 2340;
    bool operator==(const ScreenMetrics&) const = default;
};

class Screen {
  public:
    static int width() { return metrics_.width; }
    static int height() { return metrics_.height; }
    static float dpi() { return metrics_.dpi; }
    static Vector2 size() {
        return {static_cast<float>(metrics_.width), static_cast<float>(metrics_.height)};
    }
    static ScreenOrientation orientation() {
        return metrics_.width > metrics_.height ? ScreenOrientation::Landscape
                                                : ScreenOrientation::Portrait;
    }
    static const ScreenMetrics& metrics() { return metrics_; }
    // The density of the device a window or a picture of this many pixels stands for: a phone
    // 360 density-independent pixels across in portrait, a tablet 540 high in landscape. A
    // desktop's own density would draw the ads, which are sized in those pixels, a fraction of
    // their size on a phone against the same layout.
    static float StandInDpi(int width, int height);
    // Takes new metrics (a safe area outside the screen is clipped to it); raises OnChanged
    // when anything differs.
    static void Set(ScreenMetrics m);
    // A fresh run: the default phone again, without an event.
    static const ClassState classState;

    static inline Event<const ScreenMetrics&> OnChanged;

  private:
    static inline ScreenMetrics metrics_;
};

}  // namespace wy
