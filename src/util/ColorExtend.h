#pragma once
// Colour helpers for UI graphics, materials and mesh renderers, and the rich-text colour markup
// of labels. Every mesh renderer owns its material, so changing one renderer's colour never
// changes another's.

#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/Rendering.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace wy {

class ColorExtend {
  public:
    static Color GetColor(const Graphic& graphic) { return graphic.color; }
    static Color SetColor(Graphic& graphic, Color color) { return graphic.color = color; }
    // Keeps r, g and b; returns the new colour.
    static Color SetAlpha(Graphic& graphic, float alpha);

    static Color GetColor(const Material& material) { return material.color; }
    static Color SetColor(Material& material, Color color) { return material.color = color; }
    static Color SetAlpha(Material& material, float alpha);
    static Color SetColor(MeshRenderer& renderer, Color color) {
        return SetColor(renderer.material, color);
    }
    static Color SetAlpha(MeshRenderer& renderer, float alpha) {
        return SetAlpha(renderer.material, alpha);
    }
    // Sets the renderer's colour to the gradient at `from`, then animates along the gradient to
    // `to` over `duration` seconds; returns the colour at `from`.
    static Color DOColor(MeshRenderer& renderer, const Gradient& gradient, float duration,
                         float from, float to);

    // a = alpha / 255, or opaque for a negative alpha.
    static Color SetAlpha(Color color, int alpha);
    // a = alpha, or opaque for a negative alpha.
    static Color SetAlpha(Color color, float alpha);

    // RRGGBBAA in upper-case hexadecimal, with a = alpha / 255.
    static std::string ConverterColor(Color color, int alpha);
    // "<color=#RRGGBBAA>str</color>".
    static std::string ConvertStringColor(std::string_view str, Color color);
};

}  // namespace wy
