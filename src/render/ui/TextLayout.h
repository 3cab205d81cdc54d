#pragma once
// Lays a text out in its box: rich-text tags (<b>, <color=#rrggbb[aa]>, <size=n>), line breaks,
// wrapping at spaces and between Japanese characters, alignment, and shrinking the font until
// the text fits when asked to. The result is glyphs placed in pixels from the box's top left.

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/UI.h"
#include "render/ui/Fonts.h"

namespace wy::render::ui {

struct PlacedGlyph {
    int face = -1;  // -1: a placeholder box (no font)
    uint32_t glyph = 0;
    int px = 0;
    float x = 0, baseline = 0;  // pen position, box pixels (y down)
    float advance = 0;
    bool hasColor = false;  // a <color> tag's colour instead of the text's
    Color color;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    float fontPx = 0;  // the size used (smaller than asked when shrunk to fit)
    float width = 0, height = 0;
    int lines = 0;
    bool fits = true;
};

struct TextStyle {
    float px = 32;  // font size in pixels
    float minPx = 12;
    float boxW = 0, boxH = 0;
    Text::Align align = Text::Align::Center;
    Text::VerticalAlign valign = Text::VerticalAlign::Middle;
    bool bold = false, wrap = true, bestFit = false, rich = false;
};

TextBlock LayoutText(FontSet& fonts, const std::string& text, const TextStyle& style);

}  // namespace wy::render::ui
