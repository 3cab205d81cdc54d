// The image reading and PNG writing functions of stb the game calls, opened on first use (see
// OnDemand.h): only pictures (screenshots, the renderer's sprites) need them, so a headless run
// never loads the library.
#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/OnDemand.h"

namespace wy {
namespace {
const char* const kStbNames[] = {"libstb.so.0", "libstb.so", nullptr};
}  // namespace
OnDemandLibrary g_stb(kStbNames);
}  // namespace wy

using wy::g_stb;

WY_ON_DEMAND(g_stb, stbi_uc*, stbi_load,
             (char const* file, int* x, int* y, int* channels, int desiredChannels),
             (file, x, y, channels, desiredChannels), nullptr)
WY_ON_DEMAND_VOID(g_stb, stbi_image_free, (void* data), (data))
WY_ON_DEMAND(g_stb, const char*, stbi_failure_reason, (void), (),
             "the image library (stb) is not installed")
WY_ON_DEMAND(g_stb, int, stbi_write_png_to_func,
             (stbi_write_func * func, void* context, int w, int h, int comp, const void* data,
              int stride),
             (func, context, w, h, comp, data, stride), 0)
