#include "platform/Screen.h"

#include <algorithm>

namespace wy {

void Screen::Set(ScreenMetrics m) {
    m.width = std::max(1, m.width);
    m.height = std::max(1, m.height);
    // Written as a negation so that NaN also becomes 96.
    if (!(m.dpi > 0)) m.dpi = 96;
    const float w = static_cast<float>(m.width), h = static_cast<float>(m.height);
    m.safeX = std::clamp(m.safeX, 0.0f, w);
    m.safeY = std::clamp(m.safeY, 0.0f, h);
    m.safeW = std::clamp(m.safeW, 0.0f, w - m.safeX);
    m.safeH = std::clamp(m.safeH, 0.0f, h - m.safeY);
    if (m == metrics_) return;
    metrics_ = m;
    OnChanged.Invoke(metrics_);
}

float Screen::StandInDpi(int width, int height) {
    const float shorter = static_cast<float>(std::max(1, std::min(width, height)));
    // 1080 by 2340 gives 160 * 1080 / 360 = 480; a square counts as portrait.
    return 160.0f * shorter / (width > height ? 540.0f : 360.0f);
}

const ClassState Screen::classState([] { metrics_ = ScreenMetrics{}; });

}  // namespace wy
