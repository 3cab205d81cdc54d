#pragma once
// The host's rendering quality presets. The quality subsystem picks one by index; the renderer
// reads the preset in force every frame.

#include <string>
#include <vector>

namespace wy {

struct QualityPreset {
    std::string name;
    int shadowResolution = 0;   // shadow-map size in texels; 0: no shadows
    int antiAliasing = 0;       // MSAA samples (0, 2, 4)
    float renderScale = 1;      // the 3D pass's resolution against the window's
    float particleDensity = 1;  // share of each effect's particles that are drawn
    float shadowDistance = 60;  // metres of shadow around the view
};

class QualitySettings {
  public:
    // Low, Medium, High and Ultra, in this order.
    static const std::vector<QualityPreset>& Presets();
    static int GetQualityLevel();
    // Out-of-range indices are clamped. Every change applies at once in this renderer (MSAA and
    // render scale take effect on the next frame), so the flag is kept for callers' clarity.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static const QualityPreset& Current();
    static int antiAliasing() { return Current().antiAliasing; }
    // The fixed DPI scaling factor of the presets (no preset scales by DPI).
    static float resolutionScalingFixedDPIFactor() { return 1; }
};

}  // namespace wy
