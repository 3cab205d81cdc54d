#pragma once
// Where the game is shown: a window (SDL2, GL ES 3.0) or an offscreen target (EGL), with the
// renderer, the event pump and screen capture. While a display is open it is the platform's
// graphics device (Camera::Render into a RenderTexture, ScreenCapture) and Display::Current()
// returns it; layers above reach the overlay passes and the event pump from there.
//
// One frame of a windowed run: events().Poll(), Engine::Step(), Present().

#include <memory>
#include <string>

#include "platform/Graphics.h"
#include "render/Context.h"
#include "render/EventPump.h"
#include "render/Renderer.h"

namespace wy::render {

struct DisplayOptions {
    bool window = true;  // false: offscreen
    int width = 540;     // logical pixels (a window) or pixels (offscreen)
    int height = 1170;
    bool sizeGiven = false;  // an explicit size is kept even where it does not fit the screen
    bool vsync = true;
};

class Display : public GraphicsDevice {
  public:
    // Opens the window or the offscreen context and the renderer; null with `error` naming what
    // failed.
    static std::unique_ptr<Display> Open(const DisplayOptions& options, std::string& error);
    static Display* Current();
    ~Display() override;

    bool windowed() const { return context_->window() != nullptr; }
    SDL_Window* window() const { return context_->window(); }
    const std::string& rendererName() const { return context_->renderer; }
    Renderer& renderer() { return renderer_; }
    EventPump& events() { return events_; }

    // Advances the particles by the frame's game time, draws the scene and the overlays into
    // the output target and shows it (a window swaps).
    const FrameStats& Present();
    // Only the particles, for frames that are not drawn (an offscreen run that draws its last
    // frame: its sparks and smoke are where they would have been).
    void AdvanceEffects();
    const FrameStats& lastStats() const { return stats_; }
    // Framebuffer size of the output, pixels.
    int width() const { return width_; }
    int height() const { return height_; }

    // GraphicsDevice
    bool RenderCamera(Camera& camera, RenderTexture& target) override;
    bool CaptureScreen(Texture2D& out) override;

  private:
    Display() = default;
    bool EnsureOutput();
    std::unique_ptr<Context> context_;
    Renderer renderer_;
    EventPump events_;
    FrameStats stats_;
    gl::Framebuffer output_;
    gl::Renderbuffer outputColor_, outputDepth_;
    int width_ = 0, height_ = 0;
    bool presented_ = false;
};

// Reads the bound read framebuffer's colour into an image, top row first.
void ReadPixels(int width, int height, Texture2D& out);

}  // namespace wy::render
