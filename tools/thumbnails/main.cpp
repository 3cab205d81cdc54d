// Renders the vehicle and crusher thumbnails the garage lists show, from their 3D templates,
// into assets/Sprites/<sprite name>.png: the model alone, lit, on a transparent background.
//
//   build/tools/thumbnails/thumbnails [--assets DIR]
//
// The background is keyed out by drawing each model twice, over a black and over a white sky:
// where the two frames differ the sky shows through, by as much as they differ.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/GarvoData.h"
#include "game/menus/MenuServices.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/QualitySettings.h"
#include "platform/Rendering.h"
#include "platform/Resources.h"
#include "render/Display.h"

namespace wy {
namespace {

// Each model goes through the same path: it is spawned, measured, framed by one shared camera,
// drawn twice into that camera's target texture, and the two frames are merged into a cropped
// image with alpha. Run sets up the engine, light and data first, because spawning and drawing
// depend on them. A model that fails is counted and the rest still go ahead; the count decides the
// exit status.
constexpr int kW = 384, kH = 256;

// Starts inside out, with lo above hi, so the first point added sets both corners and a box with
// no points reads as empty.
struct Bounds {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void Add(Vector3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    bool empty() const { return lo.x > hi.x; }
};

// The three low bits of k pick the sign on each axis: k = 5 gives +x, -y, +z. Transforming all
// eight corners keeps the bounds right for rotated parts.
void AddBox(Bounds& b, const Transform& t, Vector3 size) {
    for (int k = 0; k < 8; ++k)
        b.Add(t.TransformPoint({(k & 1 ? 0.5f : -0.5f) * size.x, (k & 2 ? 0.5f : -0.5f) * size.y,
                                (k & 4 ? 0.5f : -0.5f) * size.z}));
}

Bounds BoundsOf(GameObject& root) {
    Bounds b;
    for (auto* v : root.GetComponentsInChildren<BoxVisual>()) AddBox(b, v->transform(), v->size);
    for (auto* m : root.GetComponentsInChildren<MeshRenderer>()) AddBox(b, m->transform(), m->size);
    return b;
}

// The sky gradient and the camera background get the same colour, so the two frames differ only
// where the background shows through. The pixels are read from the camera's target texture, which
// must be set beforehand.
Texture2D Shoot(Camera& cam, Color sky) {
    RenderSettings::skyTop = RenderSettings::skyHorizon = sky;
    cam.backgroundColor = sky;
    cam.Render();
    return cam.targetTexture->contents;
}

// The model over a transparent background, cropped to what it covers.
Texture2D Matte(const Texture2D& black, const Texture2D& white) {
    Texture2D out(black.width(), black.height());
    int x0 = out.width(), y0 = out.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const Color b = black.GetPixel(x, y), w = white.GetPixel(x, y);
            // A grey pixel of 0.3 over black and 0.8 over white differs by 0.5, so its coverage is
            // 0.5 and its own colour 0.3 / 0.5 = 0.6. A solid pixel is the same in both frames and
            // gets 1.
            const float a = Clamp01(1 - ((w.r - b.r) + (w.g - b.g) + (w.b - b.b)) / 3);
            // Nearly clear pixels are skipped, which avoids dividing by almost zero below and
            // keeps them from widening the crop.
            if (a < 0.01f) continue;
            // Over black the pixel is colour times coverage.
            out.SetPixel(x, y, {Clamp01(b.r / a), Clamp01(b.g / a), Clamp01(b.b / a), a});
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    // Nothing was covered, so the crop limits are still inverted and would give a negative size;
    // the full frame is returned instead.
    if (x1 < 0) return out;
    const int m = 4;
    x0 = std::max(0, x0 - m), y0 = std::max(0, y0 - m);
    x1 = std::min(out.width() - 1, x1 + m), y1 = std::min(out.height() - 1, y1 + m);
    // Both limits are inclusive, hence the + 1: columns 100 to 199 with the margin become 96 to
    // 203, 108 wide.
    Texture2D crop(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < crop.height(); ++y)
        for (int x = 0; x < crop.width(); ++x) crop.SetPixel(x, y, out.GetPixel(x + x0, y + y0));
    return crop;
}

// Takes over the model and destroys it on every return except the one for null. False means that
// no picture was saved.
bool Thumbnail(GameObject* model, const std::string& sprite, Camera& cam) {
    if (!model) {
        std::cerr << "no model for " << sprite << "\n";
        return false;
    }
    Engine::RunFrames(2);
    const Bounds b = BoundsOf(*model);
    if (b.empty()) {
        std::cerr << sprite << ": the model draws nothing\n";
        Destroy(model);
        return false;
    }
    // A three-quarter view from the front left, far enough for the whole model.
    const Vector3 centre = (b.lo + b.hi) * 0.5f;
    const float radius = (b.hi - b.lo).magnitude() * 0.5f;
    // A sphere of this radius just touches the view cone at radius / sin(half the angle). With a
    // 26 degree view and radius 2 that is about 8.9, and the 5% margin makes it about 9.3.
    const float distance = radius / std::sin(cam.fieldOfView * 0.5f * kDeg2Rad) * 1.05f;
    const Vector3 dir = Vector3{-0.62f, 0.42f, -0.66f}.normalized();
    cam.transform().position(centre + dir * distance);
    cam.transform().LookAt(centre);
    const Texture2D black = Shoot(cam, Color::black());
    const Texture2D white = Shoot(cam, Color::white());
    const auto file = Resources::Root() / "Sprites" / (sprite + ".png");
    const bool ok = Matte(black, white).SavePNG(file);
    if (ok) std::cout << file.string() << "\n";
    // Models are spawned at the same spot, so this one is removed and a frame run before the next
    // is made.
    Destroy(model);
    Engine::RunFrames(1);
    return ok;
}

int Run(int argc, char** argv) {
    CLI::App app{"Renders the garage's vehicle and crusher thumbnails"};
    std::string assets;
    app.add_option("--assets", assets, "The assets folder (found by default)");
    CLI11_PARSE(app, argc, argv);
    if (!assets.empty()) Resources::SetRoot(assets);
    Log::SetLevel(LogLevel::Warning);

    std::string error;
    auto display = render::Display::Open({false, kW, kH, true, false}, error);
    if (!display) {
        std::cerr << "nothing can render here: " << error << "\n";
        return 2;
    }
    // The models read the store as the menu's previews do; a throwaway one will do.
    std::string prefsDir = (std::filesystem::temp_directory_path() / "wy-thumbs-XXXXXX").string();
    // mkdtemp fills in the X's in place, so prefsDir holds the real folder name from here on.
    if (!mkdtemp(prefsDir.data())) return 2;
    PlayerPrefs::Open(prefsDir);
    Engine::Init(nullptr);
    QualitySettings::SetQualityLevel(3);
    // A ground plane would look alike in both frames and so come out as solid picture; fog would
    // tint the model.
    RenderSettings::ground = false;
    RenderSettings::fogDensity = 0;
    RenderSettings::ambientSky = {0.75f, 0.78f, 0.85f, 1};
    RenderSettings::ambientGround = {0.45f, 0.42f, 0.4f, 1};

    GarvoData* garvo = nullptr;
    {
        Engine::BuildScope scope;
        garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
        auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->transform().rotation(Quaternion::LookRotation(Vector3{0.4f, -0.8f, 0.45f}));
        sun->shadows = Light::Shadows::None;
    }
    if (!garvo->LoadFromResources()) return 1;
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->fieldOfView = 26;
    cam->targetTexture = std::make_shared<RenderTexture>(kW, kH);

    const Quaternion facing = Quaternion::Euler(0, 0, 0);
    int failed = 0;
    for (const auto& v : garvo->vehiclesData->vehicle)
        failed += !Thumbnail(MenuServices::Get().SpawnPreviewVehicle(v.vehicles, {}, facing),
                             v.SpriteVehicle, *cam);
    for (const auto& c : garvo->crusherData->crusher) {
        // The first upgrade stands for the crusher in the list, so one without upgrades has
        // nothing to draw and is not a failure.
        if (c.crusherUp.empty()) continue;
        failed += !Thumbnail(MenuServices::Get().SpawnCrusherModel(c.crusherUp.front(), {}, facing),
                             c.sprite, *cam);
    }
    Engine::Shutdown();
    PlayerPrefs::Close();
    // With an error code the removal does not throw, so a leftover folder cannot change the exit
    // status.
    std::error_code ec;
    std::filesystem::remove_all(prefsDir, ec);
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace wy

int main(int argc, char** argv) {
    return wy::Run(argc, argv);
}
