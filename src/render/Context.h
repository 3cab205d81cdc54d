#pragma once
// GL ES 3.0 contexts: offscreen through EGL (Mesa's surfaceless platform, or a pbuffer; no
// display server needed) and windowed through an SDL2 window. Both are made current on the
// creating thread; every GL call of the render layer runs there.

#include <memory>
#include <string>

struct SDL_Window;

namespace wy::render {

class Context {
  public:
    virtual ~Context() = default;
    // Pixels of the window's drawable, or the offscreen size.
    virtual void DrawableSize(int& width, int& height) const = 0;
    // The window's size in logical pixels (the offscreen size offscreen).
    virtual void LogicalSize(int& width, int& height) const = 0;
    virtual void Swap() {}
    virtual SDL_Window* window() const { return nullptr; }
    // GL_RENDERER, for the log and the graphics memory figure.
    std::string renderer;
};

// Null with `error` naming what failed (no EGL display, no ES 3.0 config, ...).
std::unique_ptr<Context> CreateOffscreenContext(int width, int height, std::string& error);

struct WindowOptions {
    int width = 540;  // logical pixels
    int height = 1170;
    bool fitToScreen = true;  // shrink (keeping the shape) to the display's usable area
    bool vsync = true;
    std::string title = "Wreckyard";
};
// Initialises SDL's video subsystem, opens a resizable high-DPI window and its GL ES 3.0
// context. Null with `error` set when there is no display or no usable context.
std::unique_ptr<Context> CreateWindowContext(const WindowOptions& options, std::string& error);

}  // namespace wy::render
