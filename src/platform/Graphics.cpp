/*
 * Holds images in main memory as rows of four bytes per pixel, red, green, blue and alpha, and
 * moves them to and from files through the stb libraries. Screenshots go through one shared device
 * pointer: SetDevice must have supplied it, the device fills a texture, and SavePNG encodes and
 * writes that.
 */
#include "platform/Graphics.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/Log.h"

namespace wy {

namespace {
GraphicsDevice* g_device = nullptr;

uint8_t ToByte(float v) {
    // Adding 0.5 rounds to nearest, since the cast truncates: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Texture2D::Texture2D(int width, int height) {
    Resize(width, height);
}

void Texture2D::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Old pixels are discarded and all bytes start at 0, transparent black. The cast comes first
    // so that the product is computed as size_t, not int.
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    // stb may deliver the file in several pieces, so each one is appended to the vector passed as
    // ctx.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* b = static_cast<uint8_t*>(data);
        v->insert(v->end(), b, b + size);
    };
    if (!stbi_write_png_to_func(sink, &out, width_, height_, 4, pixels_.data(), width_ * 4))
        out.clear();
    return out;
}

bool Texture2D::SavePNG(const std::filesystem::path& path) const {
    auto png = EncodeToPNG();
    if (png.empty()) {
        Log::Error("[Texture] nothing to write to " + path.string() + ": the image is empty");
        return false;
    }
    // Writing to a neighbour such as "shot.png.tmp" and renaming it keeps a failed write from
    // damaging an existing file at path.
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        if (!out) {
            Log::Error("[Texture] cannot write " + tmp.string());
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log::Error("[Texture] cannot write " + path.string() + ": " + ec.message());
        // Reuses ec, so the rename's message has to be logged before this.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool Texture2D::LoadImage(const std::filesystem::path& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand any format to four channels; n receives the file's own count.
    // On failure the texture keeps its old size and pixels.
    uint8_t* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::Warning("[Texture] cannot read " + path.string() + ": " + stbi_failure_reason());
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

GraphicsDevice* Graphics::Device() {
    return g_device;
}

// Stores the pointer without owning it, so the device must be replaced or set to null here before
// it is destroyed.
void Graphics::SetDevice(GraphicsDevice* device) {
    g_device = device;
}

bool ScreenCapture::CaptureScreenshot(const std::filesystem::path& path) {
    if (!g_device) {
        Log::Warning("[ScreenCapture] no graphics device: no screenshot taken");
        return false;
    }
    Texture2D shot;
    if (!g_device->CaptureScreen(shot)) {
        Log::Warning("[ScreenCapture] the device could not read the screen back");
        return false;
    }
    return shot.SavePNG(path);
}

}  // namespace wy
