#pragma once
// The interface on a display: draws the canvases after the 3D pass and, in a window, takes the
// window's events (see UiInput). One per display, for as long as the display is open.

#include <memory>
#include <string>

#include "render/Display.h"
#include "render/ui/TestAds.h"
#include "render/ui/UiInput.h"
#include "render/ui/UiRenderer.h"

namespace wy::render::ui {

class UiFrontEnd {
  public:
    // Null with `error` set when the interface cannot be drawn.
    static std::unique_ptr<UiFrontEnd> Attach(Display& display, std::string& error);
    ~UiFrontEnd();
    UiFrontEnd(const UiFrontEnd&) = delete;
    UiFrontEnd& operator=(const UiFrontEnd&) = delete;

    UiRenderer& renderer() { return renderer_; }
    // Null offscreen.
    UiInput* input() { return input_.get(); }
    // Framebuffer pixels per logical window pixel, at the last frame.
    float pixelRatio() const { return pixelRatio_; }

  private:
    UiFrontEnd() = default;
    UiRenderer renderer_;
    std::unique_ptr<UiInput> input_;
    Ref<TestAds> testAds_;
    Connection overlay_, listener_;
    float pixelRatio_ = 1;
};

}  // namespace wy::render::ui
