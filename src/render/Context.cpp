/*
 * Creates the OpenGL ES 3.0 context for rendering, either offscreen through EGL or in an SDL
 * window. Each factory builds an object and calls its Open, which acquires resources step by step
 * and returns false with an error text at the first failure. The factory then returns null, and
 * the destructor releases whatever had been acquired so far. Both paths end in CheckVersion, which
 * needs the new context to be current.
 */
#include "render/Context.h"

#include <SDL.h>
#include <epoxy/egl.h>

#include <algorithm>
#include <cstring>

#include "render/Gl.h"

namespace wy::render {

namespace {

// The context must offer ES 3.0 or later; anything else cannot run the shaders.
bool CheckVersion(std::string& renderer, std::string& error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // epoxy reports major times ten plus minor, so 3.0 is 30. Desktop OpenGL 4.6 would pass the
    // number test as 46, hence the separate check. A null version string ends the test first.
    if (!version || epoxy_gl_version() < 30 || epoxy_is_desktop_gl()) {
        error =
            std::string("the context is not OpenGL ES 3.0 (") + (version ? version : "none") + ")";
        return false;
    }
    renderer = name ? name : "unknown";
    return true;
}

// Its surface is absent or only 16 by 16, so drawing at the requested size needs a framebuffer
// object. The size it reports is just the one it was asked for.
class OffscreenContext : public Context {
  public:
    ~OffscreenContext() override {
        if (display_ != EGL_NO_DISPLAY) {
            // Unbound first, because EGL puts off destroying a context or surface while it is
            // current.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
            if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
            // The display stays initialised: EGL displays live for the process, and the driver
            // stays loaded with it.
        }
    }

    bool Open(int width, int height, std::string& error) {
        width_ = width;
        height_ = height;
        // Surfaceless first: no window system at all. A pbuffer on the default display after.
        const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        // Querying without a display lists the client extensions; EGL versions that lack this
        // return null, hence the check on ext.
        bool surfaceless = ext && std::strstr(ext, "EGL_MESA_platform_surfaceless");
        if (surfaceless)
            display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY,
                                                nullptr);
        // Also reached when the surfaceless platform gave no display. Clearing the flag makes the
        // later steps ask for a pbuffer.
        if (display_ == EGL_NO_DISPLAY) {
            surfaceless = false;
            display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            error = "no EGL display could be initialised";
            // Reset so that the destructor makes no EGL calls on a display that was never
            // initialised.
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        // eglCreateContext uses the API bound to the current thread, so this must come before it.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = "EGL offers no OpenGL ES";
            return false;
        }
        // A surface type of 0 demands nothing, so configurations without pbuffer support match too
        // on the surfaceless path.
        const EGLint attribs[] = {EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES3_BIT,
                                  EGL_SURFACE_TYPE,
                                  surfaceless ? 0 : EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // The call can succeed with no match at all, so the count is checked as well.
        if (!eglChooseConfig(display_, attribs, &config, 1, &count) || count < 1) {
            error = "EGL has no OpenGL ES 3.0 configuration";
            return false;
        }
        const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, ctxAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            error = "EGL could not create an OpenGL ES 3.0 context";
            return false;
        }
        if (!surfaceless) {
            // The pbuffer only gives the context something to be current on, so its size is
            // unrelated to the requested one.
            const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display_, config, pb);
            if (surface_ == EGL_NO_SURFACE) {
                error = "EGL could not create a pbuffer";
                return false;
            }
        }
        // On the surfaceless path surface_ is still EGL_NO_SURFACE, and the context is made
        // current without any surface.
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
            error = "EGL could not make the context current";
            return false;
        }
        return CheckVersion(renderer, error);
    }

    void DrawableSize(int& w, int& h) const override {
        w = width_;
        h = height_;
    }
    void LogicalSize(int& w, int& h) const override { DrawableSize(w, h); }

  private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    int width_ = 0, height_ = 0;
};

class WindowContext : public Context {
  public:
    ~WindowContext() override {
        // Released in reverse order of acquisition: the context needs its window, and the window
        // needs the video subsystem. Each step is guarded because Open may have stopped halfway.
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool Open(const WindowOptions& options, std::string& error) {
        // SDL reads this hint when video starts, so it has to be set before the subsystem is
        // initialised.
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("no display: ") + SDL_GetError();
            return false;
        }
        videoUp_ = true;
        // The attributes must be set before the window is created, since SDL uses them to pick its
        // pixel format.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own targets
        int w = std::max(options.width, 16), h = std::max(options.height, 16);
        SDL_Rect usable;
        // Only shrinks, keeping the proportions: 2000 by 1000 on a usable area of 1000 by 800
        // gives s = min(0.5, 0.8) = 0.5 and a window of 1000 by 500. If the usable bounds cannot
        // be read, the requested size stands.
        if (options.fitToScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 &&
            (w > usable.w || h > usable.h)) {
            float s = std::min(static_cast<float>(usable.w) / w, static_cast<float>(usable.h) / h);
            w = std::max(16, static_cast<int>(w * s));
            h = std::max(16, static_cast<int>(h * s));
        }
        window_ = SDL_CreateWindow(
            options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = std::string("the window could not be opened: ") + SDL_GetError();
            return false;
        }
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) {
            error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
            return false;
        }
        if (SDL_GL_MakeCurrent(window_, gl_) != 0) {
            error = std::string("the OpenGL ES context cannot be made current: ") + SDL_GetError();
            return false;
        }
        // A driver that refuses vsync is not an error; the swap interval is set to immediate
        // instead.
        if (options.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
        return CheckVersion(renderer, error);
    }

    // Pixels here, window units below: on a display scaled by two, an 800 by 600 window can have a
    // 1600 by 1200 drawable.
    void DrawableSize(int& w, int& h) const override { SDL_GL_GetDrawableSize(window_, &w, &h); }
    void LogicalSize(int& w, int& h) const override { SDL_GetWindowSize(window_, &w, &h); }
    void Swap() override { SDL_GL_SwapWindow(window_); }
    SDL_Window* window() const override { return window_; }

  private:
    bool videoUp_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
};

}  // namespace

std::unique_ptr<Context> CreateOffscreenContext(int width, int height, std::string& error) {
    auto c = std::make_unique<OffscreenContext>();
    // Zero or negative sizes are raised to 1, so the reported size is never empty.
    if (!c->Open(std::max(width, 1), std::max(height, 1), error)) return nullptr;
    return c;
}

std::unique_ptr<Context> CreateWindowContext(const WindowOptions& options, std::string& error) {
    auto c = std::make_unique<WindowContext>();
    if (!c->Open(options, error)) return nullptr;
    return c;
}

}  // namespace wy::render
