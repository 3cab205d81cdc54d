#pragma once
// The renderer reads the scene graph each frame and draws it: sky, a ground to the horizon, box
// visuals and mesh renderers (instanced by shape), the vehicle package's deformable panels (one
// batch), translucent pieces sorted back to front, particles, distance fog, one directional
// light with a shadow map and a hemisphere ambient term, all lit per pixel. The graphics quality
// preset in force (shadow resolution, MSAA, render scale, particle density) is read every frame.
//
// Drawing after the 3D pass (the seam for UI canvases): AddOverlay(order, pass) registers a
// pass that runs after the scene has been resolved into the output framebuffer, lowest order
// first (use a canvas's sorting order; equal orders run in the order they were added). The pass
// stays for as long as the returned connection holds it; one taken out while the passes run is
// not called again. A pass is called with an OverlayContext: the output
// framebuffer's size in pixels, the pixel ratio against the window's logical pixels, and the
// texture cache. On entry the output framebuffer is bound with a full viewport, depth test and
// face culling are off, and alpha blending (source alpha, one minus source alpha) is on; a pass
// may change any GL state: the renderer sets what it needs again each frame.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Event.h"
#include "platform/Graphics.h"
#include "platform/Rendering.h"
#include "render/Gl.h"
#include "render/Meshes.h"
#include "render/Particles.h"

namespace wy::render {

struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int instances = 0;  // boxes, shapes and panels drawn
    int particles = 0;
    // Building and submitting the 3D pass: CPU time of the calling thread, and its wall time
    // (waits for the driver included). Neither waits for the pixels to be finished. A software
    // renderer shades vertices and sorts triangles into tiles on this thread as well.
    double cpuMs = 0;
    double submitMs = 0;
    double buildMs = 0;  // of cpuMs: reading the scene into draw lists, before any GL call
};

// Textures for overlay passes, loaded once per path.
class TextureCache {
  public:
    struct Entry {
        GLuint id = 0;
        int width = 0, height = 0;
    };
    // An image file as a texture (RGBA, linear filtering, clamped); null (warned once) when it
    // cannot be read.
    const Entry* Load(const std::filesystem::path& path);
    // Uploads an image the caller made (text atlases, thumbnails); the cache owns the texture
    // until Release or the renderer goes.
    Entry Upload(const Texture2D& image);
    void Release(GLuint id);

  private:
    std::unordered_map<std::string, Entry> byPath_;
    std::unordered_map<std::string, bool> failed_;
    std::vector<gl::Texture> owned_;
};

struct OverlayContext {
    int width = 0, height = 0;  // output framebuffer, pixels
    float pixelRatio = 1;       // framebuffer pixels per logical window pixel
    TextureCache& textures;
};
using OverlayPass = std::function<void(const OverlayContext&)>;

// The overlay passes in their order; a pass's connection reaches the list to take it out.
class OverlayList final : public detail::EventCore {
  public:
    uint64_t Add(int order, OverlayPass pass);
    void Remove(uint64_t token) override;
    bool empty() const { return entries_.empty(); }
    void Run(const OverlayContext& ctx) const;

  private:
    struct Entry {
        uint64_t token;
        int order;
        OverlayPass pass;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t lastToken_ = 0;
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and makes the buffers; needs a current context.
    bool Init(std::string& error);

    // Draws the scene as `camera` sees it (Camera::main() when null; the sky alone when there
    // is none) into framebuffer `output` of width × height pixels (with a depth buffer), then
    // the overlay passes when `overlays` is set.
    FrameStats Render(GLuint output, int width, int height, const Camera* camera, bool overlays,
                      float pixelRatio = 1);

    // Moves the particles by dt seconds of game time.
    void AdvanceEffects(float dt);

    Connection AddOverlay(int order, OverlayPass pass);
    TextureCache& textures() { return textures_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TextureCache textures_;
    ParticleField particles_;
    std::shared_ptr<OverlayList> overlays_ = std::make_shared<OverlayList>();
};

}  // namespace wy::render
