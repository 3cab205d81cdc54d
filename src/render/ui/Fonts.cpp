/*
 * Turns UTF-8 text into positioned glyphs and their bitmaps with fontconfig, HarfBuzz and
 * FreeType. The constructor loads up to four faces; Shape splits a line into runs, picks a face
 * for each and returns the face index and glyph id that Rasterize takes. These calls share the
 * faces, their current size and one HarfBuzz buffer, so two threads must not use a FontSet at
 * once. When no face loads, Shape and Metrics answer with estimates made from the pixel size.
 */
#include "render/ui/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/Log.h"

namespace wy::render::ui {

namespace {

// The values index faces and kQueries and leave here as ShapedGlyph::face, so the order must match
// kQueries and kSlots must stay last.
enum FaceSlot { kLatin = 0, kLatinBold, kCjk, kCjkBold, kSlots };

struct Face {
    std::string file;
    int index = 0;
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    int px = 0;  // size the face is set to now
};

struct Query {
    const char* pattern;
    const char* what;
};
constexpr Query kQueries[kSlots] = {{"DejaVu Sans", "DejaVu Sans"},
                                    {"DejaVu Sans:bold", "DejaVu Sans Bold"},
                                    {"Noto Sans CJK JP", "Noto Sans CJK JP"},
                                    {"Noto Sans CJK JP:bold", "Noto Sans CJK JP Bold"}};

// The file fontconfig finds for `pattern`, when its family is the one asked for.
bool Find(FcConfig* config, const char* pattern, const char* family, std::string& file,
          int& index) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return false;
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    bool ok = false;
    FcChar8* f = nullptr;
    FcChar8* fam = nullptr;
    int idx = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) {
        // fontconfig always answers with something; only the family asked for will do.
        const std::string want(family), got(reinterpret_cast<const char*>(fam));
        // Compares the start of the family name with " Bold" cut off: "DejaVu Sans Bold" asks for
        // "DejaVu Sans", since the family does not carry the weight.
        ok = got.rfind(want.substr(0, want.find(" Bold")), 0) == 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &idx);
        file = reinterpret_cast<const char*>(f);
        index = idx;
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

struct FontSet::Impl {
    FT_Library lib = nullptr;
    Face faces[kSlots];
    hb_buffer_t* buffer = nullptr;

    Face* Slot(int s) { return faces[s].ft ? &faces[s] : nullptr; }
    // The face for a run: bold falls back to regular.
    int Pick(bool cjk, bool bold) {
        // With only the two regular faces loaded, bold CJK gives kCjk; without any CJK face it
        // gives kLatin, and without that -1. Latin text never falls back to a CJK face.
        const int want = cjk ? (bold ? kCjkBold : kCjk) : (bold ? kLatinBold : kLatin);
        if (faces[want].ft) return want;
        const int regular = cjk ? kCjk : kLatin;
        if (faces[regular].ft) return regular;
        return faces[kLatin].ft ? kLatin : -1;
    }
    void SetSize(Face& f, int px) {
        if (f.px == px) return;
        // HarfBuzz keeps its own scale for the FreeType face, so it must be told after a size
        // change, or advances would be those of the old size.
        FT_Set_Pixel_Sizes(f.ft, 0, static_cast<FT_UInt>(px));
        hb_ft_font_changed(f.hb);
        f.px = px;
    }
};

FontSet::FontSet() : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    if (FT_Init_FreeType(&s.lib) != 0) {
        Log::Warning("[Fonts] FreeType did not start: texts show as boxes");
        // Leaves the faces and the buffer null; Shape takes its placeholder branch before it would
        // touch the buffer.
        return;
    }
    // A configuration of our own for the look-up, gone again once the files are known.
    FcConfig* config = FcInitLoadConfigAndFonts();
    for (int k = 0; k < kSlots; ++k) {
        std::string file;
        int index = 0;
        if (!config || !Find(config, kQueries[k].pattern, kQueries[k].what, file, index)) {
            // A missing bold face is made from the regular one; only regular faces warn.
            if (k == kLatin || k == kCjk)
                Log::Warning(std::string("[Fonts] no font \"") + kQueries[k].what +
                             "\" found: its texts show as boxes");
            continue;
        }
        Face& f = s.faces[k];
        if (FT_New_Face(s.lib, file.c_str(), index, &f.ft) != 0) {
            Log::Warning("[Fonts] cannot read " + file + ": its texts show as boxes");
            f.ft = nullptr;
            continue;
        }
        f.file = file;
        f.index = index;
        f.hb = hb_ft_font_create_referenced(f.ft);
        // Rasterize loads with the same flags, which keeps the advances in step with the drawn
        // bitmaps.
        hb_ft_font_set_load_flags(f.hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    }
    if (config) FcConfigDestroy(config);
    s.buffer = hb_buffer_create();
}

// HarfBuzz fonts go before the faces they refer to, and the library goes last because closing it
// also destroys its faces.
FontSet::~FontSet() {
    Impl& s = *impl_;
    if (s.buffer) hb_buffer_destroy(s.buffer);
    for (auto& f : s.faces) {
        if (f.hb) hb_font_destroy(f.hb);
        if (f.ft) FT_Done_Face(f.ft);
    }
    if (s.lib) FT_Done_FreeType(s.lib);
}

bool FontSet::ok() const {
    return impl_->faces[kLatin].ft != nullptr;
}

std::vector<std::string> FontSet::Files() const {
    std::vector<std::string> out;
    for (const auto& f : impl_->faces) {
        if (!f.ft) continue;
        std::string name = f.file;
        if (f.index) {
            name += '#';
            name += std::to_string(f.index);
        }
        out.push_back(std::move(name));
    }
    return out;
}

uint32_t NextCodePoint(std::string_view s, size_t& i) {
    // i must be below s.size(). The lead byte's high bits give the length, and each further byte
    // adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042. A bad sequence advances by one byte, so
    // decoding resumes at the next byte and a caller's loop still ends.
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += n;
    return cp;
}

bool IsCjk(uint32_t cp) {
    return (cp >= 0x3000 && cp <= 0x30FF) ||  // punctuation, hiragana, katakana
           (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x31F0 && cp <= 0x31FF);
}

std::vector<ShapedGlyph> FontSet::Shape(std::string_view text, float px, bool bold) {
    Impl& s = *impl_;
    std::vector<ShapedGlyph> out;
    // FreeType is set to whole pixels: 13.4 is shaped at 13, and 0.4 is raised to 1.
    const int size = std::max(1, static_cast<int>(std::lround(px)));
    // Runs of characters that one face covers.
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        size_t probe = i;
        // The first character picks the side, even a digit: "12月" becomes "12" and "月", while
        // "月12" stays one run.
        const bool cjk = IsCjk(NextCodePoint(text, probe));
        size_t end = probe;
        while (end < text.size()) {
            size_t next = end;
            const uint32_t cp = NextCodePoint(text, next);
            // Spaces and digits go with the run they are in.
            const bool neutral = cp == ' ' || (cp >= '0' && cp <= '9');
            if (!neutral && IsCjk(cp) != cjk) break;
            end = next;
        }
        i = end;
        const int slot = s.Pick(cjk, bold);
        if (slot < 0) {
            // No font at all: one placeholder box a character.
            for (size_t k = start; k < end;) {
                const auto at = static_cast<uint32_t>(k);
                const uint32_t cp = NextCodePoint(text, k);
                out.push_back({-1, 0, cp == ' ' ? px * 0.3f : px * 0.6f, 0, 0, at});
            }
            continue;
        }
        Face& f = s.faces[slot];
        s.SetSize(f, size);
        hb_buffer_reset(s.buffer);
        // Handing over the whole text with an offset lets HarfBuzz see the characters around the
        // run, and makes the clusters byte offsets into text rather than into the run.
        hb_buffer_add_utf8(s.buffer, text.data(), static_cast<int>(text.size()),
                           static_cast<unsigned>(start), static_cast<int>(end - start));
        hb_buffer_guess_segment_properties(s.buffer);
        hb_shape(f.hb, s.buffer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(s.buffer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(s.buffer, &n);
        for (unsigned k = 0; k < n; ++k) {
            // Positions come in 1/64 pixel: an advance of 640 is 10 pixels.
            out.push_back({slot, info[k].codepoint, pos[k].x_advance / 64.0f,
                           pos[k].x_offset / 64.0f, pos[k].y_offset / 64.0f, info[k].cluster});
        }
    }
    return out;
}

GlyphBitmap FontSet::Rasterize(int slot, uint32_t glyph, int px) {
    Impl& s = *impl_;
    GlyphBitmap b;
    // Placeholder glyphs carry face -1 and get an empty bitmap here, as do glyphs FreeType fails
    // to load below.
    if (slot < 0 || slot >= kSlots || !s.faces[slot].ft) return b;
    Face& f = s.faces[slot];
    s.SetSize(f, px);
    if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return b;
    FT_GlyphSlot g = f.ft->glyph;
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0) return b;
    b.width = static_cast<int>(g->bitmap.width);
    b.height = static_cast<int>(g->bitmap.rows);
    b.left = g->bitmap_left;
    b.top = g->bitmap_top;
    b.coverage.resize(static_cast<size_t>(b.width) * b.height);
    // Goes by pitch, the bytes from one row to the next, because it can differ from the width. The
    // pixels are copied out since the next glyph load reuses FreeType's slot.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.coverage[static_cast<size_t>(y) * b.width + x] =
                g->bitmap.buffer[y * g->bitmap.pitch + x];
    return b;
}

LineMetrics FontSet::Metrics(float px, bool bold) {
    Impl& s = *impl_;
    // The Latin face's metrics serve CJK text as well, so a line's height does not depend on its
    // characters.
    const int slot = s.Pick(false, bold);
    LineMetrics m;
    // At 20 pixels this gives 16, -4 and 23.
    if (slot < 0) return {px * 0.8f, -px * 0.2f, px * 1.15f};
    Face& f = s.faces[slot];
    const int size = std::max(1, static_cast<int>(std::lround(px)));
    s.SetSize(f, size);
    m.ascender = f.ft->size->metrics.ascender / 64.0f;
    m.descender = f.ft->size->metrics.descender / 64.0f;
    m.height = f.ft->size->metrics.height / 64.0f;
    return m;
}

}  // namespace wy::render::ui
