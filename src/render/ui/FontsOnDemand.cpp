// The font look-up (fontconfig), glyph (FreeType) and shaping (HarfBuzz) functions the interface
// calls, opened on first use (see platform/OnDemand.h): only an interface drawn in a window or a
// picture needs them, so a headless run never loads these libraries (nor GLib, which HarfBuzz
// brings). A missing library answers as failed: no fonts are found and texts show as boxes.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "platform/OnDemand.h"

namespace wy::render::ui {
namespace {
// The versioned name is the one an installed runtime library carries; the bare .so name is usually
// a link that comes with development packages. The list carries no length, so nullptr has to stay
// its last entry.
const char* const kFreeTypeNames[] = {"libfreetype.so.6", "libfreetype.so", nullptr};
const char* const kFontconfigNames[] = {"libfontconfig.so.1", "libfontconfig.so", nullptr};
// The hb_ft_ functions below, which join HarfBuzz to FreeType faces, are exported by this library
// too, so they are bound to g_harfbuzz and not to g_freetype.
const char* const kHarfBuzzNames[] = {"libharfbuzz.so.0", "libharfbuzz.so", nullptr};
}  // namespace
// Outside the unnamed namespace, so these three have external linkage; the using declarations
// below make them visible at global scope, where the entries name them. The name arrays stand
// above them in this same file, so they are ready before these objects are constructed.
OnDemandLibrary g_freetype(kFreeTypeNames);
OnDemandLibrary g_fontconfig(kFontconfigNames);
OnDemandLibrary g_harfbuzz(kHarfBuzzNames);
}  // namespace wy::render::ui

using wy::render::ui::g_fontconfig;
using wy::render::ui::g_freetype;
using wy::render::ui::g_harfbuzz;

// An entry gives the library object, return type, name, parameters, the arguments passed on and,
// unless it is void, the answer when the library is missing. The parameters must match the
// library's own header, as these define the very functions it declares. They stay at global scope
// for the same reason.
WY_ON_DEMAND(g_freetype, FT_Error, FT_Init_FreeType, (FT_Library * library), (library),
             FT_Err_Cannot_Open_Resource)
WY_ON_DEMAND(g_freetype, FT_Error, FT_Done_FreeType, (FT_Library library), (library),
             FT_Err_Invalid_Library_Handle)
WY_ON_DEMAND(g_freetype, FT_Error, FT_New_Face,
             (FT_Library library, const char* path, FT_Long index, FT_Face* face),
             (library, path, index, face), FT_Err_Cannot_Open_Resource)
WY_ON_DEMAND(g_freetype, FT_Error, FT_Done_Face, (FT_Face face), (face), FT_Err_Invalid_Face_Handle)
WY_ON_DEMAND(g_freetype, FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt w, FT_UInt h),
             (face, w, h), FT_Err_Invalid_Face_Handle)
WY_ON_DEMAND(g_freetype, FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph, FT_Int32 flags),
             (face, glyph, flags), FT_Err_Invalid_Face_Handle)
WY_ON_DEMAND(g_freetype, FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode mode),
             (slot, mode), FT_Err_Invalid_Slot_Handle)

WY_ON_DEMAND(g_fontconfig, FcConfig*, FcInitLoadConfigAndFonts, (void), (), nullptr)
WY_ON_DEMAND_VOID(g_fontconfig, FcConfigDestroy, (FcConfig * config), (config))
WY_ON_DEMAND(g_fontconfig, FcBool, FcConfigSubstitute,
             (FcConfig * config, FcPattern* pattern, FcMatchKind kind), (config, pattern, kind),
             FcFalse)
WY_ON_DEMAND_VOID(g_fontconfig, FcDefaultSubstitute, (FcPattern * pattern), (pattern))
WY_ON_DEMAND(g_fontconfig, FcPattern*, FcFontMatch,
             (FcConfig * config, FcPattern* pattern, FcResult* result), (config, pattern, result),
             nullptr)
WY_ON_DEMAND(g_fontconfig, FcPattern*, FcNameParse, (const FcChar8* name), (name), nullptr)
WY_ON_DEMAND_VOID(g_fontconfig, FcPatternDestroy, (FcPattern * pattern), (pattern))
WY_ON_DEMAND(g_fontconfig, FcResult, FcPatternGetInteger,
             (const FcPattern* pattern, const char* object, int n, int* value),
             (pattern, object, n, value), FcResultNoMatch)
WY_ON_DEMAND(g_fontconfig, FcResult, FcPatternGetString,
             (const FcPattern* pattern, const char* object, int n, FcChar8** value),
             (pattern, object, n, value), FcResultNoMatch)

WY_ON_DEMAND(g_harfbuzz, hb_buffer_t*, hb_buffer_create, (void), (), nullptr)
WY_ON_DEMAND_VOID(g_harfbuzz, hb_buffer_destroy, (hb_buffer_t * buffer), (buffer))
WY_ON_DEMAND_VOID(g_harfbuzz, hb_buffer_reset, (hb_buffer_t * buffer), (buffer))
WY_ON_DEMAND_VOID(g_harfbuzz, hb_buffer_add_utf8,
                  (hb_buffer_t * buffer, const char* text, int length, unsigned offset,
                   int itemLength),
                  (buffer, text, length, offset, itemLength))
WY_ON_DEMAND_VOID(g_harfbuzz, hb_buffer_guess_segment_properties, (hb_buffer_t * buffer), (buffer))
WY_ON_DEMAND(g_harfbuzz, hb_glyph_info_t*, hb_buffer_get_glyph_infos,
             (hb_buffer_t * buffer, unsigned* length), (buffer, length),
             (length ? * length = 0 : 0, nullptr))
WY_ON_DEMAND(g_harfbuzz, hb_glyph_position_t*, hb_buffer_get_glyph_positions,
             (hb_buffer_t * buffer, unsigned* length), (buffer, length),
             (length ? * length = 0 : 0, nullptr))
WY_ON_DEMAND_VOID(g_harfbuzz, hb_shape,
                  (hb_font_t * font, hb_buffer_t* buffer, const hb_feature_t* features,
                   unsigned count),
                  (font, buffer, features, count))
WY_ON_DEMAND(g_harfbuzz, hb_font_t*, hb_ft_font_create_referenced, (FT_Face face), (face), nullptr)
WY_ON_DEMAND_VOID(g_harfbuzz, hb_ft_font_set_load_flags, (hb_font_t * font, int flags),
                  (font, flags))
WY_ON_DEMAND_VOID(g_harfbuzz, hb_ft_font_changed, (hb_font_t * font), (font))
WY_ON_DEMAND_VOID(g_harfbuzz, hb_font_destroy, (hb_font_t * font), (font))
