/*
 * Draws frames into an RGBA8 framebuffer of its own, which a window then copies to the screen and
 * screen captures read back. Open works in a fixed order, context, renderer, output target, and
 * only then registers the display as the current one and as the graphics device, so a failed Open
 * leaves those globals alone. Present rebuilds the target when the drawable size changes;
 * RenderCamera shares the renderer but draws into a temporary target. The GL work, destruction
 * included, needs the display's context current on the calling thread.
 */
#include "render/Display.h"

#include <algorithm>
#include <cstring>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/Time.h"

namespace wy::render {

namespace {
// Not owned: whoever called Open holds the display, and its destructor clears this pointer.
Display* g_current = nullptr;

// Software renderers draw from main memory and shade on the CPU: they report a figure below
// every threshold of the first-start choice, which then picks the cheapest preset (the only one
// that keeps a level frame smooth there; shadows and multisampling cost several times the frame).
int GraphicsMemoryFor(const std::string& renderer) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (renderer.find(soft) != std::string::npos) return 128;
    // A fixed figure for every other renderer name; nothing is measured.
    return 2048;
}

// An RGBA8 colour target with depth and stencil, for the output or a render texture.
bool MakeTarget(int w, int h, gl::Framebuffer& fbo, gl::Renderbuffer& color,
                gl::Renderbuffer& depth) {
    // Assigning the new names frees whatever the three arguments owned before, so a resize does
    // not pile up old targets.
    fbo = gl::MakeFramebuffer();
    color = gl::MakeRenderbuffer();
    depth = gl::MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, color.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depth.get());
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}
}  // namespace

void ReadPixels(int width, int height, Texture2D& out) {
    out.Resize(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Writes width * height * 4 bytes, so the image must have its new size before this call.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels().data());
    // GL's rows start at the bottom
    auto& px = out.pixels();
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With height 5, rows 0 and 4 and then 1 and 3
    // change places, and row 2 stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &px[static_cast<size_t>(y) * row];
        uint8_t* b = &px[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

std::unique_ptr<Display> Display::Open(const DisplayOptions& options, std::string& error) {
    std::unique_ptr<Display> d(new Display());
    if (options.window) {
        WindowOptions w;
        w.width = options.width;
        w.height = options.height;
        w.fitToScreen = !options.sizeGiven;
        w.vsync = options.vsync;
        d->context_ = CreateWindowContext(w, error);
    } else {
        d->context_ = CreateOffscreenContext(options.width, options.height, error);
    }
    if (!d->context_) return nullptr;
    std::string shaderError;
    // Init and EnsureOutput make GL calls, so both have to come after the context exists.
    if (!d->renderer_.Init(shaderError)) {
        error = "the renderer's shaders do not build: " + shaderError;
        return nullptr;
    }
    if (!d->EnsureOutput()) {
        error = "the output framebuffer is incomplete";
        return nullptr;
    }
    SystemInfo::SetGraphicsMemorySize(GraphicsMemoryFor(d->context_->renderer));
    g_current = d.get();
    Graphics::SetDevice(d.get());
    return d;
}

Display* Display::Current() {
    return g_current;
}

// The check matters when another display was opened later: the older one must not unregister its
// successor. The members go after this body in reverse order of declaration, context_ last, so the
// GL objects are deleted while their context still exists.
Display::~Display() {
    if (g_current == this) {
        g_current = nullptr;
        Graphics::SetDevice(nullptr);
        SystemInfo::SetGraphicsMemorySize(0);
    }
}

bool Display::EnsureOutput() {
    int w = 0, h = 0;
    context_->DrawableSize(w, h);
    // A drawable reported as zero pixels wide or high still gets a one-pixel target, as storage of
    // size zero would make the framebuffer incomplete.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (output_ && w == width_ && h == height_) return true;
    width_ = w;
    height_ = h;
    return MakeTarget(w, h, output_, outputColor_, outputDepth_);
}

// Present calls this itself, so calling both for one frame would move the particles twice.
void Display::AdvanceEffects() {
    renderer_.AdvanceEffects(Time::deltaTime());
}

const FrameStats& Display::Present() {
    AdvanceEffects();
    if (!EnsureOutput()) {
        Log::Error("[Display] the output framebuffer is incomplete");
        return stats_;
    }
    int lw = 0, lh = 0;
    context_->LogicalSize(lw, lh);
    // Framebuffer pixels per logical pixel: a drawable 1080 wide in a window 540 wide gives 2. A
    // logical width of zero falls back to 1 instead of dividing by it.
    float ratio = lw > 0 ? static_cast<float>(width_) / static_cast<float>(lw) : 1.0f;
    stats_ = renderer_.Render(output_.get(), width_, height_, nullptr, true, ratio);
    if (windowed()) {
        // Framebuffer 0 is the window's back buffer. Source and destination rectangles are equal,
        // so the copy is pixel for pixel, and it must be done before Swap shows the buffer.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, output_.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        context_->Swap();
    }
    presented_ = true;
    return stats_;
}

bool Display::RenderCamera(Camera& camera, RenderTexture& target) {
    int w = target.width, h = target.height;
    // Checked before any GL object is made; 8192 itself is still accepted on either side.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        Log::Warning("[Display] a render texture of " + std::to_string(w) + "x" +
                     std::to_string(h) + " cannot be drawn");
        return false;
    }
    gl::Framebuffer fbo;
    gl::Renderbuffer color, depth;
    if (!MakeTarget(w, h, fbo, color, depth)) return false;
    renderer_.Render(fbo.get(), w, h, &camera, false);
    // ReadPixels takes whatever is bound for reading, so the temporary target is bound again after
    // the renderer has run. Its GL objects are freed on return, once the pixels are in
    // target.contents.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.get());
    ReadPixels(w, h, target.contents);
    return true;
}

bool Display::CaptureScreen(Texture2D& out) {
    // Before the first presented frame there is no picture to read, so one is drawn here, which
    // also advances the particles by a frame.
    if (!presented_) Present();
    // Reads the display's own target, not the window's back buffer, whose contents are undefined
    // after a swap.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, output_.get());
    ReadPixels(width_, height_, out);
    return true;
}

}  // namespace wy::render
