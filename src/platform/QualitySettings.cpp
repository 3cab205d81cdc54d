/*
 * Keeps one process-wide index into a fixed preset table.
 */
#include "platform/QualitySettings.h"

#include <algorithm>

namespace wy {

namespace {
int g_level = 2;
}

const std::vector<QualityPreset>& QualitySettings::Presets() {
    static const std::vector<QualityPreset> presets = {
        {"Low", 0, 0, 0.75f, 0.35f, 0},
        {"Medium", 1024, 0, 1.0f, 0.6f, 50},
        {"High", 2048, 2, 1.0f, 1.0f, 70},
        {"Ultra", 2048, 4, 1.0f, 1.0f, 90},
    };
    return presets;
}

int QualitySettings::GetQualityLevel() {
    return g_level;
}

void QualitySettings::SetQualityLevel(int index, bool) {
    // With four presets, 7 becomes 3 and -2 becomes 0; Current() indexes the table without a check
    // of its own and relies on this clamp.
    g_level = std::clamp(index, 0, static_cast<int>(Presets().size()) - 1);
}

const QualityPreset& QualitySettings::Current() {
    return Presets()[g_level];
}

}  // namespace wy
