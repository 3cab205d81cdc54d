/*
 * Rebuilds the interface each frame as one stream of vertices and indices and draws it with a
 * single shader. Draw has the layout updated, then Visit walks each root canvas from parent to
 * child, handing scale, alpha, tint and clip box down by value. DrawImage and DrawText turn what
 * they meet into quads and triangles in framebuffer pixels, y pointing down, and Page splits the
 * stream into batches where the sprite page changes. Submit uploads the stream and draws it batch
 * by batch. Init has to succeed first, because it makes the shader, the buffers and the sprite
 * atlas.
 */
#include "render/ui/UiRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Log.h"
#include "platform/UILayout.h"

namespace wy::render::ui {

namespace {

// Positions arrive in pixels with y down, so y is negated for clip space: on an 800 by 600 screen
// (0, 0) becomes (-1, 1), the top left. vPix hands the same pixel position to the fragment shader
// for its clip test.
const char* kVS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
layout(location = 4) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vClip;
out vec2 vPix;
flat out float vMode;
void main() {
    vec2 p = aPos / uScreen * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
    vClip = aClip;
    vPix = aPos;
    vMode = aMode;
}
)";

// Premultiplied alpha throughout: the sprites are stored that way, glyphs are coverage.
const char* kFS = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec4 vClip;
in vec2 vPix;
flat in float vMode;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
out vec4 oColor;
void main() {
    if (vPix.x < vClip.x || vPix.y < vClip.y || vPix.x > vClip.z || vPix.y > vClip.w) discard;
    vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
    if (vMode < 0.5) {
        oColor = texture(uSprites, vUv) * tint;
    } else {
        oColor = tint * texture(uGlyphs, vUv).r;
    }
}
)";

// Clamping first keeps a colour above 1 from wrapping round to a dark byte; 0.5 gives 127.5, which
// rounds to 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// The font set must exist before the glyph atlas built on it, and fonts_ is declared before
// glyphs_ so that it is also destroyed after it.
UiRenderer::UiRenderer() : fonts_(std::make_unique<FontSet>()) {
    glyphs_ = std::make_unique<GlyphAtlas>(*fonts_);
}

UiRenderer::~UiRenderer() = default;

// On a shader failure this returns false with nothing after the program created. The vertex format
// is set up once here and kept in the vertex array, so Submit only has to bind that array again.
bool UiRenderer::Init(std::string& error) {
    program_.reset(gl::Program(kVS, kFS, error));
    if (!program_) return false;
    uScreen_ = glGetUniformLocation(program_.get(), "uScreen");
    uSprites_ = glGetUniformLocation(program_.get(), "uSprites");
    uGlyphs_ = glGetUniformLocation(program_.get(), "uGlyphs");
    vao_ = gl::MakeVertexArray();
    vbo_ = gl::MakeBuffer();
    ibo_ = gl::MakeBuffer();
    // The vertex array must be bound before the index buffer, whose binding it records; each
    // attribute pointer below takes the array buffer bound at that moment.
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.get());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // Colours travel as four bytes and are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, clip)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, mode)));
    glBindVertexArray(0);
    sprites_.Build();
    glyphs_->texture();
    for (const auto& f : fonts_->Files()) Log::Info("[Fonts] " + f);
    return true;
}

// The smallest best-fit size grows with the canvas just as px does: font size 20 with minimum 10,
// laid out at px 40, gives a minimum of 20. The inner max avoids dividing by a zero font size, and
// the outer min keeps the minimum from exceeding px.
TextBlock UiRenderer::Layout(const Text& text, float px, float boxW, float boxH) {
    TextStyle st;
    st.px = px;
    st.minPx = std::min(px, text.minFontSize * (px / std::max(1, text.fontSize)));
    st.boxW = boxW;
    st.boxH = boxH;
    st.align = text.alignment;
    st.valign = text.verticalAlignment;
    st.bold = text.bold;
    st.wrap = text.wrap;
    st.bestFit = text.bestFit;
    st.rich = text.richText;
    return LayoutText(*fonts_, text.text, st);
}

// Starts a batch at the current end of the indices unless the last one already uses this page.
// Batches are never merged across others, since that would change what covers what: pages 0, 0, 1,
// 0 make three batches.
void UiRenderer::Page(int page) {
    if (batches_.empty() || batches_.back().page != page)
        batches_.push_back({page, indices_.size(), 0});
}

// Adds an axis-aligned rectangle as two triangles. One wholly outside the clip box is dropped
// here, while one partly inside is kept whole and trimmed per pixel by the shader. A page of -1
// marks a glyph, which needs no sprite page and so opens a batch, on page 0, only when there is
// none yet.
void UiRenderer::Quad(int page, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, Color c, const Clip& clip, float mode) {
    if (x1 <= clip.x0 || x0 >= clip.x1 || y1 <= clip.y0 || y0 >= clip.y1) return;  // clipped
    // Glyphs come from their own atlas and join whatever batch is open.
    if (page >= 0 || batches_.empty()) Page(std::max(page, 0));
    const auto base = static_cast<uint32_t>(vertices_.size());
    const uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
    const float cl[4] = {clip.x0, clip.y0, clip.x1, clip.y1};
    auto add = [&](float x, float y, float u, float v) {
        vertices_.push_back({x, y, u, v, r, g, b, a, {cl[0], cl[1], cl[2], cl[3]}, mode});
    };
    add(x0, y0, u0, v0);
    add(x1, y0, u1, v0);
    add(x1, y1, u1, v1);
    add(x0, y1, u0, v1);
    // The corners were added clockwise from the top left; with base 8 the triangles are 8, 9, 10
    // and 8, 10, 11.
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
    batches_.back().count += 6;
}

// Unlike Quad this has no early clip test, so the shader alone does the clipping. The mode is
// fixed at 0, so it draws sprites only.
void UiRenderer::Triangle(int page, const float* xy, const float* uv, Color c, const Clip& clip) {
    Page(page);
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (int k = 0; k < 3; ++k)
        vertices_.push_back({xy[2 * k],
                             xy[2 * k + 1],
                             uv[2 * k],
                             uv[2 * k + 1],
                             Byte(c.r),
                             Byte(c.g),
                             Byte(c.b),
                             Byte(c.a),
                             {clip.x0, clip.y0, clip.x1, clip.y1},
                             0});
    for (uint32_t k = 0; k < 3; ++k) indices_.push_back(base + k);
    batches_.back().count += 3;
}

void UiRenderer::DrawImage(const Image& img, const PixelRect& rect, const Walk& w, Color c) {
    const SpriteEntry& s = sprites_.Get(img.sprite);
    PixelRect r = rect;
    // Fits the sprite inside the box and centres it: a 100 by 50 sprite in a 200 by 200 box gets k
    // = 2, so it is drawn 200 by 100, starting 50 pixels down.
    if (img.preserveAspect && s.width > 0 && s.height > 0 && r.w > 0 && r.h > 0) {
        const float k = std::min(r.w / s.width, r.h / s.height);
        const float w2 = s.width * k, h2 = s.height * k;
        r = {r.x + (r.w - w2) * 0.5f, r.y + (r.h - h2) * 0.5f, w2, h2};
    }
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    ++stats_.elements;
    if (img.type == Image::Type::Sliced && s.sliced()) {
        // Borders keep their size (in canvas units, scaled with the canvas); the middle
        // stretches. Borders larger than the box shrink together.
        float l = s.border[0] * w.scale, b = s.border[1] * w.scale, rt = s.border[2] * w.scale,
              t = s.border[3] * w.scale;
        // With borders of 30 and 10 in a box 20 wide, k is 0.5 and they become 15 and 5, which
        // leaves no middle column.
        if (l + rt > r.w && l + rt > 0) {
            const float k = r.w / (l + rt);
            l *= k;
            rt *= k;
        }
        if (t + b > r.h && t + b > 0) {
            const float k = r.h / (t + b);
            t *= k;
            b *= k;
        }
        // Texture coordinates per sprite pixel. The cuts in the texture use the unscaled borders,
        // so a shrunken border still shows its whole part of the sprite. Borders come as left,
        // bottom, right, top, hence index 3 next to v0, the top edge.
        const float du = (s.u1 - s.u0) / s.width, dv = (s.v1 - s.v0) / s.height;
        const float xs[4] = {x0, x0 + l, x1 - rt, x1};
        const float ys[4] = {y0, y0 + t, y1 - b, y1};
        const float us[4] = {s.u0, s.u0 + s.border[0] * du, s.u1 - s.border[2] * du, s.u1};
        const float vs[4] = {s.v0, s.v0 + s.border[3] * dv, s.v1 - s.border[1] * dv, s.v1};
        // Draws the nine cells row by row, leaving out those without width or height.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                    Quad(s.page, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1],
                         vs[j + 1], c, w.clip, 0);
        return;
    }
    // Sliced images whose sprite has no borders end up here too and are stretched as one quad.
    if (img.type != Image::Type::Filled) {
        Quad(s.page, x0, y0, x1, y1, s.u0, s.v0, s.u1, s.v1, c, w.clip, 0);
        return;
    }
    const float f = Clamp01(img.fillAmount);
    // An empty fill draws nothing, though the image has already been counted in the stats.
    if (f <= 0) return;
    switch (img.fillMethod) {
        case Image::FillMethod::Horizontal: {
            // The texture is cut by the same share as the box, so the sprite is uncovered rather
            // than squeezed: at 0.25 a box 200 wide shows its rightmost 50 pixels with the last
            // quarter of the sprite.
            if (img.fillOrigin == 1) {
                Quad(s.page, x1 - r.w * f, y0, x1, y1, s.u1 - (s.u1 - s.u0) * f, s.v0, s.u1, s.v1,
                     c, w.clip, 0);
            } else {
                Quad(s.page, x0, y0, x0 + r.w * f, y1, s.u0, s.v0, s.u0 + (s.u1 - s.u0) * f, s.v1,
                     c, w.clip, 0);
            }
            return;
        }
        case Image::FillMethod::Vertical: {
            if (img.fillOrigin == 1) {  // from the top
                Quad(s.page, x0, y0, x1, y0 + r.h * f, s.u0, s.v0, s.u1, s.v0 + (s.v1 - s.v0) * f,
                     c, w.clip, 0);
            } else {
                Quad(s.page, x0, y1 - r.h * f, x1, y1, s.u0, s.v1 - (s.v1 - s.v0) * f, s.u1, s.v1,
                     c, w.clip, 0);
            }
            return;
        }
        case Image::FillMethod::Radial360: {
            // A fan from the centre, from the origin edge's middle, swept by the fill amount.
            // The rectangle's corners are vertices too, so its edges stay straight.
            const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
            // Origins bottom, right, top, left, as angles with y up.
            const float start =
                std::array<float, 4>{-kPi * 0.5f, 0, kPi * 0.5f,
                                     kPi}[static_cast<size_t>(std::clamp(img.fillOrigin, 0, 3))];
            const float dir = img.fillClockwise ? -1.0f : 1.0f;  // y up angles
            const float sweep = f * 2 * kPi;
            // Where a ray from the centre at angle a (y up) leaves the rectangle.
            auto edge = [&](float a, float& px, float& py) {
                // The ray leaves through whichever side it reaches first, so the smaller distance
                // wins; 1e30 stands for a side it runs parallel to. In a 200 by 100 box angle 0
                // gives 100, the middle of the right edge. Subtracting dy turns y-up angles into
                // y-down pixels.
                const float dx = std::cos(a), dy = std::sin(a);
                const float hw = r.w * 0.5f, hh = r.h * 0.5f;
                const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
                const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
                const float t = std::min(tx, ty);
                px = cx + dx * t;
                py = cy - dy * t;
            };
            // Holds offsets from the start angle, not absolute angles: 0, the corners passed on
            // the way, and the sweep itself.
            std::vector<float> angles{0};
            const float corner = std::atan2(r.h, r.w);
            for (float ca : {corner, kPi - corner, kPi + corner, 2 * kPi - corner}) {
                // corner angles relative to the start, walked in the sweep's direction
                float rel = std::fmod(dir * (ca - start) + 4 * kPi, 2 * kPi);
                // Adding two full turns keeps the value given to fmod positive in both directions.
                // For a square starting at the bottom, the corner at 45 degrees lies at 135 going
                // counter-clockwise and at 225 going clockwise. Corners beyond the sweep are left
                // out.
                if (rel > 0 && rel < sweep) angles.push_back(rel);
            }
            angles.push_back(sweep);
            std::sort(angles.begin(), angles.end());
            auto uvOf = [&](float px, float py, float& u, float& v) {
                u = s.u0 + (s.u1 - s.u0) * (px - x0) / std::max(r.w, 1e-6f);
                v = s.v0 + (s.v1 - s.v0) * (py - y0) / std::max(r.h, 1e-6f);
            };
            // Each pair of neighbouring offsets makes one triangle with the centre. A quarter fill
            // of a square from the bottom has offsets 0, 45 and 90 degrees, so two triangles.
            for (size_t k = 0; k + 1 < angles.size(); ++k) {
                float ax, ay, bx, by;
                edge(start + dir * angles[k], ax, ay);
                edge(start + dir * angles[k + 1], bx, by);
                const float xy[6] = {cx, cy, ax, ay, bx, by};
                float uv[6];
                uvOf(cx, cy, uv[0], uv[1]);
                uvOf(ax, ay, uv[2], uv[3]);
                uvOf(bx, by, uv[4], uv[5]);
                Triangle(s.page, xy, uv, c, w.clip);
            }
            return;
        }
    }
}

// Lays the text out only when its content, pixel size, box or style flags differ from the cached
// ones, then emits a quad per glyph. Moving the box or changing the colour reuses the layout,
// because both are applied while drawing.
void UiRenderer::DrawText(const Text& text, const PixelRect& r, const Walk& w, Color c) {
    if (text.text.empty()) return;
    ++stats_.elements;
    const int px = std::max(1, static_cast<int>(std::lround(text.fontSize * w.scale)));
    // Packs the style settings into one number for a single comparison; the minimum font size
    // comes last, from bit 8 up, as it needs the most room.
    const unsigned flags =
        static_cast<unsigned>(text.alignment) | static_cast<unsigned>(text.verticalAlignment) << 2 |
        unsigned(text.bold) << 4 | unsigned(text.wrap) << 5 | unsigned(text.bestFit) << 6 |
        unsigned(text.richText) << 7 | static_cast<unsigned>(text.minFontSize) << 8;
    // The key is the component's address and a new entry has frame 0, which no drawn frame has, so
    // it is laid out at once. Changes in box size of up to half a pixel are ignored.
    CachedText& cache = texts_[&text];
    if (cache.frame == 0 || cache.text != text.text || cache.px != px ||
        std::fabs(cache.w - r.w) > 0.5f || std::fabs(cache.h - r.h) > 0.5f ||
        cache.flags != flags) {
        cache.text = text.text;
        cache.px = px;
        cache.w = r.w;
        cache.h = r.h;
        cache.flags = flags;
        cache.block = Layout(text, static_cast<float>(px), r.w, r.h);
    }
    cache.frame = frame_;
    const SpriteEntry& white = sprites_.Get("");
    // The four corners of each box side share this one point, so the side takes a single even
    // colour from the sprite page.
    const float wu = (white.u0 + white.u1) * 0.5f, wv = (white.v0 + white.v1) * 0.5f;
    for (const auto& g : cache.block.glyphs) {
        // A glyph with its own colour keeps it untinted but still fades with the text's alpha.
        const Color gc = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * c.a} : c;
        if (g.face < 0) {
            // No font: an outlined box where the character would be.
            const float bx = r.x + g.x + g.advance * 0.1f, by = r.y + g.baseline - g.px * 0.7f;
            const float bw = g.advance * 0.8f, bh = g.px * 0.7f, t = std::max(1.0f, g.px / 16.0f);
            const float sides[4][4] = {{bx, by, bx + bw, by + t},
                                       {bx, by + bh - t, bx + bw, by + bh},
                                       {bx, by, bx + t, by + bh},
                                       {bx + bw - t, by, bx + bw, by + bh}};
            for (const auto& q : sides)
                Quad(white.page, q[0], q[1], q[2], q[3], wu, wv, wu, wv, gc, w.clip, 0);
            continue;
        }
        const GlyphEntry& e = glyphs_->Get(g.face, g.glyph, g.px);
        if (e.width == 0) continue;
        // The pen position is rounded to whole pixels before the glyph's own offset is added, so
        // 10.3 + 4.4 starts from 15.
        const float gx = std::round(r.x + g.x) + e.left;
        const float gy = std::round(r.y + g.baseline) - e.top;
        Quad(-1, gx, gy, gx + e.width, gy + e.height, e.u0, e.v0, e.u1, e.v1, gc, w.clip, 1);
    }
}

// The walk state is a copy, so what an object changes reaches its descendants but not its
// siblings. An inactive object hides its whole subtree. Parents draw before their children and
// earlier children before later ones, which is what puts later elements on top.
void UiRenderer::Visit(Transform& t, Walk w) {
    GameObject& go = t.gameObject();
    if (!go.activeSelf()) return;
    // One look at the object's components for everything drawing needs.
    const CanvasGroup* group = nullptr;
    const RectTransform* rt = nullptr;
    const Selectable* sel = nullptr;
    bool mask = false;
    // The graphics in component order: the first few in place, any more beside them.
    Graphic* first[4];
    size_t count = 0;
    std::vector<Graphic*> more;
    for (const auto& c : go.components()) {
        Component* p = c.get();
        if (p->IsDestroying()) continue;
        // Several graphics may sit on one object and all are kept; of the other kinds the first
        // one found counts.
        if (auto* g = dynamic_cast<Graphic*>(p)) {
            if (count < std::size(first))
                first[count] = g;
            else
                more.push_back(g);
            ++count;
        } else if (auto* r = dynamic_cast<RectTransform*>(p)) {
            if (!rt) rt = r;
        } else if (auto* s = dynamic_cast<Selectable*>(p)) {
            if (!sel) sel = s;
        } else if (auto* cg = dynamic_cast<CanvasGroup*>(p)) {
            if (!group) group = cg;
        } else if (dynamic_cast<RectMask2D*>(p)) {
            mask = true;
        }
    }
    if (group) {
        // Group alphas multiply downwards, 0.5 inside 0.5 giving 0.25. Below about half of one
        // 8-bit step the whole subtree is skipped.
        w.alpha *= group->alpha;
        if (w.alpha <= 0.002f) return;
    }
    PixelRect r;
    if (rt) {
        const auto& b = rt->laidOut;
        // Layout boxes are in canvas units with y up, so the top edge is measured from the screen
        // height: with scale 2 and height 600, y 10 and h 50 give a top of 480 and a height of
        // 100.
        r = {b.x * w.scale, w.screenH - (b.y + b.h) * w.scale, b.w * w.scale, b.h * w.scale};
        // A mask can only narrow the box it inherits, and it clips the object's own graphics as
        // well. Masks that do not overlap leave an inverted box, for which the shader discards
        // every pixel.
        if (mask)
            w.clip = {std::max(w.clip.x0, r.x), std::max(w.clip.y0, r.y),
                      std::min(w.clip.x1, r.x + r.w), std::min(w.clip.y1, r.y + r.h)};
    }
    if (rt) {
        for (size_t k = 0; k < count; ++k) {
            // The sixth graphic, k = 5, is more[1].
            Graphic* g = k < std::size(first) ? first[k] : more[k - std::size(first)];
            if (!g->enabled()) continue;
            Color c = Mul(g->color, w.tint);
            // With no target graphic set, all graphics on the object take the control's tint.
            if (sel && (sel->targetGraphic.get() == g || !sel->targetGraphic))
                c = Mul(c, sel->CurrentTint());
            c.a *= w.alpha;
            if (c.a <= 0.002f) continue;
            if (auto* img = dynamic_cast<const Image*>(g)) {
                DrawImage(*img, r, w, c);
            } else if (auto* text = dynamic_cast<const Text*>(g)) {
                DrawText(*text, r, w, c);
            }
        }
        // What a disabled control holds looks disabled too.
        if (sel && !sel->IsInteractable())
            w.tint = Mul(w.tint, {1, 1, 1, sel->colors.disabledColor.a});
    }
    // Objects without a rectangle draw nothing themselves, but their children are still visited.
    for (auto* child : t.children()) Visit(*child, w);
}

// Uploads the frame's stream and draws the batches in the order they were opened. With nothing to
// draw it returns before touching any GL state.
void UiRenderer::Submit(int width, int height) {
    if (indices_.empty()) return;
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * 4),
                 indices_.data(), GL_STREAM_DRAW);
    glUseProgram(program_.get());
    glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uSprites_, 0);
    glUniform1i(uGlyphs_, 1);
    glActiveTexture(GL_TEXTURE1);
    // The glyph atlas stays on unit 1 for all batches, so only unit 0 changes between them. It is
    // asked for here, after the walk has requested the frame's glyphs.
    glBindTexture(GL_TEXTURE_2D, glyphs_->texture());
    // Drawing order alone decides what is on top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The shader's colours are already multiplied by alpha, so the source factor is one; using
    // source alpha here would darken soft edges.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& b : batches_) {
        if (b.count == 0) continue;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sprites_.Page(std::min(b.page, sprites_.pageCount() - 1)));
        // The offset is in bytes and each index takes four, so a batch starting at index 6 begins
        // at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.first * 4));
        ++stats_.drawCalls;
    }
    // Leaves unit 0 active, no vertex array bound and plain alpha blending for whatever draws
    // next.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The returned reference points at stats_, which the next call overwrites.
const UiStats& UiRenderer::Draw(int width, int height) {
    const auto t0 = std::chrono::steady_clock::now();
    stats_ = {};
    // Counted up before any text is drawn, so the first frame is 1 and 0 can mean a text never
    // laid out.
    ++frame_;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    const Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
    // Must come before the walk, which reads the boxes and canvas scales it works out.
    UILayout::Update(screen);
    for (auto* canvas : UILayout::RootCanvases()) {
        Walk w{UILayout::CanvasScale(*canvas),
               screen.y,
               1,
               Color::white(),
               {0, 0, screen.x, screen.y}};
        // The canvas itself (its own image, if any) and what it holds.
        Visit(canvas->transform(), w);
    }
    // Every 120 frames, texts not drawn for more than 120 are forgotten: at frame 240 one last
    // drawn at 119 goes and one from 120 stays. The keys are not dereferenced, so the component
    // may already be gone.
    if (frame_ % 120 == 0)
        std::erase_if(texts_, [&](const auto& kv) { return frame_ - kv.second.frame > 120; });
    const auto t1 = std::chrono::steady_clock::now();
    Submit(width, height);
    const auto t2 = std::chrono::steady_clock::now();
    stats_.vertices = static_cast<int>(vertices_.size());
    using Ms = std::chrono::duration<double, std::milli>;
    // These are processor times; the submit part covers issuing the GL calls, not the graphics
    // card finishing them.
    stats_.buildMs = Ms(t1 - t0).count();
    stats_.submitMs = Ms(t2 - t1).count();
    stats_.cpuMs = Ms(t2 - t0).count();
    return stats_;
}

}  // namespace wy::render::ui
