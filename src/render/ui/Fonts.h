#pragma once
// The interface's fonts: a Latin face (DejaVu Sans) and a Japanese one (Noto Sans CJK JP), each
// regular and bold, found through fontconfig. Text is split into runs by the face that covers
// it, shaped with HarfBuzz and rasterised with FreeType. A missing font is one warning; its
// text is then drawn as placeholder boxes, never a crash.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wy::render::ui {

struct ShapedGlyph {
    int face = -1;       // index into the font set; -1 for a placeholder box
    uint32_t glyph = 0;  // glyph id in that face (0 is the face's missing-glyph box)
    float advance = 0;   // pixels
    float xOffset = 0, yOffset = 0;
    uint32_t cluster = 0;  // byte offset of the character it came from
};

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position to the bitmap's top left (y up)
    std::vector<uint8_t> coverage;
};

struct LineMetrics {
    float ascender = 0, descender = 0, height = 0;  // pixels; descender below 0
};

class FontSet {
  public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // True when at least the Latin face loaded.
    bool ok() const;
    // The files in use, for the log and the tests.
    std::vector<std::string> Files() const;

    // Shapes one line of UTF-8 text (no line breaks) at `px` pixels.
    std::vector<ShapedGlyph> Shape(std::string_view utf8, float px, bool bold);
    // The glyph's coverage bitmap at `px` pixels.
    GlyphBitmap Rasterize(int face, uint32_t glyph, int px);
    LineMetrics Metrics(float px, bool bold);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Decodes one UTF-8 code point at `i` (advancing it); U+FFFD for a bad sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i);
// Kana, CJK ideographs and their punctuation, full-width forms.
bool IsCjk(uint32_t cp);

}  // namespace wy::render::ui
