// The window, event and audio-device functions of SDL2 the game calls, opened on first use
// (see OnDemand.h).
#include <SDL.h>

#include "platform/OnDemand.h"

namespace wy {
namespace {
// The versioned name comes first because it is the one a runtime install of SDL2 provides; plain
// libSDL2.so usually comes with a development package. The null entry ends the list.
const char* const kSdlNames[] = {"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so", nullptr};
}  // namespace
// Needs external linkage no more than one definition in wy allows, so the name must stay unique
// there. The using-declaration below brings it to global scope, where SDL declares its C functions
// and the entries are written.
OnDemandLibrary g_sdl(kSdlNames);
}  // namespace wy

using wy::g_sdl;

// Each entry names the library, the return type, the function, its parameters as SDL.h declares
// them, and the same parameter names again as arguments, in the same order. The last value is the
// answer when SDL2 is not installed; the VOID form has none. These values are the ones SDL itself
// uses for failure or for nothing to report, so ordinary error checks cover a missing library:
// SDL_InitSubSystem gives -1, SDL_CreateWindow null, SDL_OpenAudioDevice 0, and SDL_PollEvent 0,
// which ends an event loop. A new entry should follow the same convention.
WY_ON_DEMAND(g_sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
WY_ON_DEMAND_VOID(g_sdl, SDL_QuitSubSystem, (Uint32 flags), (flags))
WY_ON_DEMAND(g_sdl, const char*, SDL_GetError, (void), (), "the SDL2 library is not installed")
WY_ON_DEMAND(g_sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value),
             SDL_FALSE)
WY_ON_DEMAND(g_sdl, int, SDL_PollEvent, (SDL_Event * event), (event), 0)
WY_ON_DEMAND(g_sdl, SDL_Window*, SDL_CreateWindow,
             (const char* title, int x, int y, int w, int h, Uint32 flags),
             (title, x, y, w, h, flags), nullptr)
WY_ON_DEMAND_VOID(g_sdl, SDL_DestroyWindow, (SDL_Window * window), (window))
WY_ON_DEMAND_VOID(g_sdl, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
WY_ON_DEMAND(g_sdl, int, SDL_GetDisplayUsableBounds, (int display, SDL_Rect* rect), (display, rect),
             -1)
WY_ON_DEMAND(g_sdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
WY_ON_DEMAND(g_sdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
WY_ON_DEMAND_VOID(g_sdl, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
WY_ON_DEMAND(g_sdl, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context),
             (window, context), -1)
WY_ON_DEMAND(g_sdl, int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
WY_ON_DEMAND_VOID(g_sdl, SDL_GL_SwapWindow, (SDL_Window * window), (window))
WY_ON_DEMAND_VOID(g_sdl, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h),
                  (window, w, h))
WY_ON_DEMAND(g_sdl, SDL_AudioDeviceID, SDL_OpenAudioDevice,
             (const char* device, int iscapture, const SDL_AudioSpec* desired,
              SDL_AudioSpec* obtained, int allowed_changes),
             (device, iscapture, desired, obtained, allowed_changes), 0)
WY_ON_DEMAND_VOID(g_sdl, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
WY_ON_DEMAND_VOID(g_sdl, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on),
                  (dev, pause_on))
WY_ON_DEMAND(g_sdl, int, SDL_QueueAudio, (SDL_AudioDeviceID dev, const void* data, Uint32 len),
             (dev, data, len), -1)
WY_ON_DEMAND(g_sdl, Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID dev), (dev), 0)
WY_ON_DEMAND(g_sdl, SDL_GameController*, SDL_GameControllerOpen, (int joystick), (joystick),
             nullptr)
WY_ON_DEMAND_VOID(g_sdl, SDL_GameControllerClose, (SDL_GameController * pad), (pad))
WY_ON_DEMAND(g_sdl, const char*, SDL_GameControllerName, (SDL_GameController * pad), (pad), nullptr)
WY_ON_DEMAND(g_sdl, SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * pad), (pad),
             nullptr)
WY_ON_DEMAND(g_sdl, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick),
             -1)
