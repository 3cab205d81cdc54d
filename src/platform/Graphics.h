#pragma once
// Pixels on the CPU side of rendering: images with PNG encoding, render targets, screen capture,
// and the one seam through which the platform reaches a graphics device. The render layer
// installs a device when a window or an offscreen context exists; headless runs have none, and
// every request then fails with a warning instead of drawing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace wy {

class Camera;

// An RGBA image, 8 bits a channel, rows from the top.
class Texture2D {
  public:
    Texture2D() = default;
    Texture2D(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    void Resize(int width, int height);
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    Color GetPixel(int x, int y) const;  // clear outside the image
    void SetPixel(int x, int y, Color c);
    // PNG bytes; empty for an empty image.
    std::vector<uint8_t> EncodeToPNG() const;
    // Writes the PNG through a temporary file and a rename; false (logged) when it cannot.
    bool SavePNG(const std::filesystem::path& path) const;
    // Reads a PNG (or any image stb reads) into RGBA; false (logged) when it cannot.
    bool LoadImage(const std::filesystem::path& path);

  private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

// A camera's target: its size, and after Camera::Render the pixels read back from the device.
class RenderTexture {
  public:
    RenderTexture(int width, int height) : width(width), height(height) {}
    int width, height;
    Texture2D contents;
};

// What the platform asks of a graphics device. Implemented by the render layer.
class GraphicsDevice {
  public:
    virtual ~GraphicsDevice() = default;
    // Draws the scene as `camera` sees it into `target` and reads the pixels back.
    virtual bool RenderCamera(Camera& camera, RenderTexture& target) = 0;
    // The last frame shown on screen (overlays included).
    virtual bool CaptureScreen(Texture2D& out) = 0;
};

class Graphics {
  public:
    static GraphicsDevice* Device();
    // The render layer installs its device; null removes it.
    static void SetDevice(GraphicsDevice* device);
};

class ScreenCapture {
  public:
    // Saves the last frame shown as a PNG; false (logged) without a device or on a write error.
    static bool CaptureScreenshot(const std::filesystem::path& path);
};

}  // namespace wy
