/*
 * Packs images and glyph bitmaps into 2048-pixel textures and answers look-ups with texture
 * coordinates. SpriteAtlas works once: Build gathers two built-in images and the PNGs on disk,
 * lays them out in rows, and Upload turns the finished pages into textures. GlyphAtlas fills one
 * texture on demand: Get places a glyph it has not seen at the shelf cursor and starts over
 * through Reset when no row is left. Both need a current GL context, and SpriteAtlas::Get throws
 * std::out_of_range for an unknown name until Build has run.
 */
#include "render/ui/Atlas.h"

#include <algorithm>
#include <filesystem>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace wy::render::ui {

namespace {

namespace fs = std::filesystem;

// Linear filtering at a sprite's edge then blends with the sprite's own colour instead of its
// neighbour's, also at the first smaller mip level.
constexpr int kPad = 2;  // around each sprite, filled with its edge pixels

// Scales colour by alpha in place, rounding to nearest: 200 at alpha 128 gives (25600 + 127) / 255
// = 100. Running it twice on one image would darken it.
void Premultiply(Texture2D& img) {
    auto& p = img.pixels();
    for (size_t i = 0; i + 3 < p.size(); i += 4) {
        const unsigned a = p[i + 3];
        for (int c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>((p[i + c] * a + 127) / 255);
    }
}

// Copies `src` into `page` at (x, y), repeating its edge pixels into the padding.
void Blit(const Texture2D& src, Texture2D& page, int x, int y) {
    const int w = src.width(), h = src.height(), pw = page.width();
    auto& dst = page.pixels();
    const auto& s = src.pixels();
    // The loops cover the padding too, and clamping maps it to the nearest source pixel: with w =
    // 10, xx = -2 reads column 0 and xx = 11 reads column 9. The caller must leave kPad pixels
    // free on each side, or the writes hit a neighbour or leave the page.
    for (int yy = -kPad; yy < h + kPad; ++yy) {
        const int sy = std::clamp(yy, 0, h - 1);
        for (int xx = -kPad; xx < w + kPad; ++xx) {
            const int sx = std::clamp(xx, 0, w - 1);
            const size_t d = (static_cast<size_t>(y + yy) * pw + (x + xx)) * 4;
            const size_t o = (static_cast<size_t>(sy) * w + sx) * 4;
            std::copy_n(&s[o], 4, &dst[d]);
        }
    }
}

Texture2D Checker() {
    Texture2D img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.SetPixel(x, y,
                         ((x / 4 + y / 4) % 2) ? Color{1, 0, 1, 1} : Color{0.1f, 0.1f, 0.1f, 1});
    return img;
}

Texture2D White() {
    Texture2D img(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.SetPixel(x, y, Color::white());
    return img;
}

}  // namespace

void SpriteAtlas::Build() {
    built_ = true;
    struct Source {
        std::string name;
        Texture2D image;
    };
    std::vector<Source> sources;
    sources.push_back({"", White()});
    sources.push_back({"__missing", Checker()});
    const fs::path root = Resources::Root() / "Sprites";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".png") continue;
        Source s;
        s.name = fs::relative(it->path(), root, ec).replace_extension().generic_string();
        if (!s.image.LoadImage(it->path())) continue;  // logged by the loader
        // The largest side that fits is 2044: 2 + 2044 + 2 = 2048. The packing below relies on it,
        // as it expects a fresh page to hold any sprite.
        if (s.image.width() > kPageSize - 2 * kPad || s.image.height() > kPageSize - 2 * kPad) {
            Log::Warning("[Sprites] " + s.name + " is larger than a sprite page; left out");
            continue;
        }
        sources.push_back(std::move(s));
    }
    std::map<std::string, std::array<float, 4>> borders;
    if (auto meta = Resources::LoadJson("Sprites/sprites"); meta && meta->is_object()) {
        for (auto& [name, v] : meta->items()) {
            const auto& b = v.value("border", nlohmann::json::array());
            if (b.is_array() && b.size() == 4 &&
                std::all_of(b.begin(), b.end(), [](auto& e) { return e.is_number(); }))
                borders[name] = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(),
                                 b[3].get<float>()};
        }
    }
    // Shelves, tallest first.
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        // With heights falling, the first sprite of a shelf is its tallest, so only that one can
        // run past the page bottom. The name settles ties, which keeps the layout independent of
        // directory order.
        return a.image.height() != b.image.height() ? a.image.height() > b.image.height()
                                                    : a.name < b.name;
    });
    std::vector<Texture2D> pages;
    int x = kPad, y = kPad, shelf = 0;
    for (auto& s : sources) {
        const int w = s.image.width(), h = s.image.height();
        if (pages.empty()) pages.emplace_back(kPageSize, kPageSize);
        if (x + w + kPad > kPageSize) {
            x = kPad;
            y += shelf + 2 * kPad;
            shelf = 0;
        }
        if (y + h + kPad > kPageSize) {
            pages.emplace_back(kPageSize, kPageSize);
            x = y = kPad;
            shelf = 0;
        }
        // Must precede Blit, so that the padding carries premultiplied colour too.
        Premultiply(s.image);
        Blit(s.image, pages.back(), x, y);
        SpriteEntry e;
        e.page = static_cast<int>(pages.size()) - 1;
        const float k = 1.0f / kPageSize;
        e.u0 = x * k;
        e.v0 = y * k;
        e.u1 = (x + w) * k;
        e.v1 = (y + h) * k;
        e.width = w;
        e.height = h;
        if (auto b = borders.find(s.name); b != borders.end()) e.border = b->second;
        entries_[s.name] = e;
        // Leaves room for this sprite's right padding and the next one's left: from x = 2, a width
        // of 100 moves x to 106.
        x += w + 2 * kPad;
        shelf = std::max(shelf, h);
    }
    Upload(pages);
}

// Pages are appended in order, so SpriteEntry::page indexes pages_ directly.
void SpriteAtlas::Upload(const std::vector<Texture2D>& pages) {
    for (const auto& page : pages) {
        gl::Texture t = gl::MakeTexture();
        glBindTexture(GL_TEXTURE_2D, t.get());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.width(), page.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, page.pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages_.push_back(std::move(t));
    }
}

const SpriteEntry& SpriteAtlas::Get(const std::string& name) {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second;
    if (warned_.insert(name).second)
        Log::Warning("[Sprites] no sprite \"" + name + "\": showing a placeholder");
    return entries_.at("__missing");
}

// ---- glyphs ----

GLuint GlyphAtlas::texture() {
    if (!texture_) Reset();
    return texture_.get();
}

// The texture is allocated once, on the first call; later calls only forget the placements and
// rewind the cursor. References returned by Get die here with the map.
void GlyphAtlas::Reset() {
    if (!texture_) {
        texture_ = gl::MakeTexture();
        glBindTexture(GL_TEXTURE_2D, texture_.get());
        std::vector<uint8_t> zero(static_cast<size_t>(kSize) * kSize, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     zero.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glyphs_.clear();
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
}

const GlyphEntry& GlyphAtlas::Get(int face, uint32_t glyph, int px) {
    const auto key = std::make_tuple(face, glyph, px);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    if (!texture_) Reset();
    GlyphBitmap b = fonts_.Rasterize(face, glyph, px);
    // A bitmap too big even for an empty atlas is dropped and cached with size zero; the reset
    // below could not make room for it.
    if (b.width + 2 > kSize || b.height + 2 > kSize) b = {};
    if (shelfX_ + b.width + 1 > kSize) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + b.height + 1 > kSize) {
        // Coordinates handed out earlier no longer match the texture from here on; a caller can
        // compare resets() before and after to notice.
        ++resets_;
        Reset();
    }
    GlyphEntry e;
    e.width = b.width;
    e.height = b.height;
    e.left = b.left;
    e.top = b.top;
    // Glyphs without pixels, such as a space, take no room but are still cached, so they are not
    // rasterised again.
    if (b.width > 0 && b.height > 0) {
        glBindTexture(GL_TEXTURE_2D, texture_.get());
        // Coverage rows are tightly packed; with GL's default of 4, a 7-pixel row would be read as
        // 8 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, b.width, b.height, GL_RED,
                        GL_UNSIGNED_BYTE, b.coverage.data());
        const float k = 1.0f / kSize;
        e.u0 = shelfX_ * k;
        e.v0 = shelfY_ * k;
        e.u1 = (shelfX_ + b.width) * k;
        e.v1 = (shelfY_ + b.height) * k;
        shelfX_ += b.width + 1;
        shelfH_ = std::max(shelfH_, b.height);
    }
    return glyphs_[key] = e;
}

}  // namespace wy::render::ui
