#pragma once
// Textures the interface draws from. SpriteAtlas packs every image under assets/Sprites (named
// by its path without the extension, "ui/button") into a few large pages, with the nine-slice
// borders of assets/Sprites/sprites.json; a missing sprite is one warning and a checkered
// placeholder. GlyphAtlas keeps the glyph bitmaps the texts need, rasterised on first use.
// Both keep alpha premultiplied, so edges blend without dark fringes.

#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Graphics.h"
#include "render/Gl.h"
#include "render/ui/Fonts.h"

namespace wy::render::ui {

struct SpriteEntry {
    int page = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;      // pixels of the source image
    std::array<float, 4> border{};  // left, bottom, right, top, source pixels
    bool sliced() const { return border[0] + border[1] + border[2] + border[3] > 0; }
};

class SpriteAtlas {
  public:
    static constexpr int kPageSize = 2048;
    // Reads and packs the sprites and uploads the pages (needs a current GL context).
    void Build();
    bool built() const { return built_; }
    // The sprite of that name; the placeholder (warned once) when there is none. "" is plain
    // white.
    const SpriteEntry& Get(const std::string& name);
    bool Has(const std::string& name) const { return entries_.count(name) > 0; }
    GLuint Page(int page) const { return pages_[page].get(); }
    int pageCount() const { return static_cast<int>(pages_.size()); }

  private:
    void Upload(const std::vector<Texture2D>& pages);
    std::map<std::string, SpriteEntry, std::less<>> entries_;
    std::vector<gl::Texture> pages_;
    std::set<std::string, std::less<>> warned_;
    bool built_ = false;
};

struct GlyphEntry {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0, left = 0, top = 0;
};

class GlyphAtlas {
  public:
    static constexpr int kSize = 2048;
    explicit GlyphAtlas(FontSet& fonts) : fonts_(fonts) {}
    // The glyph's bitmap, rasterised and placed on first use. When the atlas is full it starts
    // over (the frame's texts are placed again).
    const GlyphEntry& Get(int face, uint32_t glyph, int px);
    GLuint texture();
    // How many times the atlas filled up and started over.
    int resets() const { return resets_; }

  private:
    void Reset();
    FontSet& fonts_;
    gl::Texture texture_;
    std::map<std::tuple<int, uint32_t, int>, GlyphEntry> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    int resets_ = 0;
};

}  // namespace wy::render::ui
