/*
 * Changes colours in place on graphics and materials, animates a renderer along a gradient, and
 * writes colours as hexadecimal markup for labels. The setters return the resulting colour, while
 * the overloads taking a Color work on a copy.
 */
#include "util/ColorExtend.h"

#include <fmt/format.h>
#include <cmath>

namespace wy {

Color ColorExtend::SetAlpha(Graphic& graphic, float alpha) {
    graphic.color.a = alpha;
    return graphic.color;
}

Color ColorExtend::SetAlpha(Material& material, float alpha) {
    material.color.a = alpha;
    return material.color;
}

Color ColorExtend::DOColor(MeshRenderer& renderer, const Gradient& gradient, float duration,
                           float from, float to) {
    const Color start = SetColor(renderer, gradient.Evaluate(from));
    Ref<MeshRenderer> target(&renderer);
    // The callback outlives this call, so it owns a copy of the gradient and checks the reference
    // before each write in case the renderer is gone.
    Tweens::Value(from, to, duration, [target, gradient](float at) {
        if (target) target->material.color = gradient.Evaluate(at);
    }).SetTarget(&renderer);
    return start;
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
    // 0.5 gives 127.5, which rounds to the even 128, so the text reads 80.
    const float scaled = std::nearbyint(value * 255.0f);
    return scaled >= 255 ? 255u : static_cast<unsigned>(scaled);
}

}  // namespace

std::string ColorExtend::ConverterColor(Color color, int alpha) {
    // Replaces the colour's own alpha; 255 becomes FF, and values outside 0 to 255 are clamped by
    // Channel.
    color.a = static_cast<float>(alpha) / 255.0f;
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g),
                       Channel(color.b), Channel(color.a));
}

std::string ColorExtend::ConvertStringColor(std::string_view str, Color color) {
    return "<color=#" + ConverterColor(color, 255) + ">" + std::string(str) + "</color>";
}

}  // namespace wy
