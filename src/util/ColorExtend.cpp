#include "util/ColorExtend.h"

#include <fmt/format.h>
#include <cmath>

namespace wy {

Color ColorExtend::SetAlpha(Graphic& graphic, float alpha) {
    graphic.color.a = alpha;
    return graphic.color;
}

Color ColorExtend::SetAlpha(Color color, int alpha) {
    color.a = alpha < 0 ? 1.0f : static_cast<float>(alpha) / 255.0f;
    return color;
}

Color ColorExtend::SetAlpha(Color color, float alpha) {
    color.a = alpha < 0 ? 1.0f : alpha;
    return color;
}

namespace {

// A channel in 0..255: scaled, rounded half to even, clamped (NaN reads as 0).
unsigned Channel(float value) {
    if (!(value > 0)) return 0;
    const float scaled = std::nearbyint(value * 255.0f);
    return scaled >= 255 ? 255u : static_cast<unsigned>(scaled);
}

}  // namespace

std::string ColorExtend::ConverterColor(Color color, int alpha) {
    color.a = static_cast<float>(alpha) / 255.0f;
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g),
                       Channel(color.b), Channel(color.a));
}

std::string ColorExtend::ConvertStringColor(std::string_view str, Color color) {
    return "<color=#" + ConverterColor(color, 255) + ">" + std::string(str) + "</color>";
}

}  // namespace wy
