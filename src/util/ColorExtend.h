#pragma once
// Colour helpers for UI graphics and colours, and the rich-text colour markup of labels.

#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/UI.h"

namespace wy {

class ColorExtend {
  public:
    static Color GetColor(const Graphic& graphic) { return graphic.color; }
    static Color SetColor(Graphic& graphic, Color color) { return graphic.color = color; }
    // Keeps r, g and b; returns the new colour.
    static Color SetAlpha(Graphic& graphic, float alpha);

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
