#pragma once
// Draws every screen-space canvas from the UI state, after the 3D pass: canvases by sorting
// order, elements in hierarchy order. Images (simple, nine-slice, filled horizontally,
// vertically or radially), texts, canvas-group alpha, masks, pressed and disabled looks. The
// whole interface is one vertex stream over the sprite pages and the glyph atlas, clipped per
// vertex, so a screen takes a draw call per sprite page it uses (one for the shipped sprites).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/UI.h"
#include "platform/UILayout.h"
#include "render/Gl.h"
#include "render/ui/Atlas.h"
#include "render/ui/Fonts.h"
#include "render/ui/TextLayout.h"

namespace wy::render::ui {

struct UiStats {
    int drawCalls = 0;
    int vertices = 0;
    int elements = 0;  // images and texts drawn
    double buildMs = 0;   // laying out and building the vertex stream
    double submitMs = 0;  // uploading it and issuing the draw calls
    double cpuMs = 0;     // both
};

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Compiles the shader and builds the atlases; needs a current context.
    bool Init(std::string& error);
    // Lays the canvases out for a framebuffer of width × height pixels and draws them into the
    // bound framebuffer.
    const UiStats& Draw(int width, int height);
    const UiStats& stats() const { return stats_; }
    FontSet& fonts() { return *fonts_; }
    SpriteAtlas& sprites() { return sprites_; }

    // The glyphs a text would be drawn with (for tests and tools): its layout at `px`.
    TextBlock Layout(const Text& text, float px, float boxW, float boxH);

  private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
        float clip[4];
        float mode;  // 0 sprite, 1 glyph
    };
    struct Batch {
        int page;
        size_t first, count;  // indices
    };
    struct Clip {
        float x0, y0, x1, y1;
    };
    struct Walk {
        float scale, screenH;
        float alpha;
        Color tint;  // a disabled control greys what it holds
        Clip clip;
    };
    void Visit(Transform& t, Walk w);
    void DrawImage(const Image& img, const PixelRect& r, const Walk& w, Color c);
    void DrawText(const Text& text, const PixelRect& r, const Walk& w, Color c);
    void Quad(int page, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1, Color c, const Clip& clip, float mode);
    void Triangle(int page, const float* xy, const float* uv, Color c, const Clip& clip);
    void Page(int page);
    void Submit(int width, int height);

    std::unique_ptr<FontSet> fonts_;
    SpriteAtlas sprites_;
    std::unique_ptr<GlyphAtlas> glyphs_;
    gl::ProgramName program_;
    gl::VertexArray vao_;
    gl::Buffer vbo_, ibo_;
    GLint uScreen_ = -1, uSprites_ = -1, uGlyphs_ = -1;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    UiStats stats_;
    // Texts laid out last time, by component, redone only when what they show changes.
    struct CachedText {
        std::string text;
        int px = 0;
        float w = 0, h = 0;
        unsigned flags = 0;
        TextBlock block;
        unsigned long long frame = 0;
    };
    std::unordered_map<const Text*, CachedText> texts_;
    unsigned long long frame_ = 0;
};

}  // namespace wy::render::ui
