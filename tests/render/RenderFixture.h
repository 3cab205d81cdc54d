#pragma once
// Small scenes rendered offscreen (EGL on Mesa; no display server) and judged by what a player
// would see in them: the scene is built, one frame presented and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/Graphics.h"
#include "platform/QualitySettings.h"
#include "platform/Rendering.h"
#include "render/Display.h"
#include "testkit/Harness.h"
#include "testkit/TestVehicle.h"

namespace wy::render::test {

inline constexpr int kW = 96, kH = 96;

class RenderTest : public wy::test::Harness {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        display_ = Display::Open({false, kW, kH, true, false}, error).release();
        ASSERT_NE(display_, nullptr) << "offscreen rendering is not available: " << error;
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(display_, nullptr);
        Harness::SetUp();
        RenderSettings::ground = false;
        RenderSettings::fogDensity = 0;
        QualitySettings::SetQualityLevel(2);
    }

    Camera* MakeCamera(Vector3 at, Vector3 lookAt, Transform* parent = nullptr) {
        auto* cam = GameObject::Create("Camera", parent)->AddComponent<Camera>();
        cam->transform().position(at);
        cam->transform().LookAt(lookAt);
        return cam;
    }
    Light* MakeSun(Vector3 direction, Light::Shadows shadows) {
        auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->transform().rotation(Quaternion::LookRotation(direction, Vector3::forward()));
        sun->shadows = shadows;
        return sun;
    }
    GameObject* Box(Vector3 at, Vector3 size, Color color) {
        auto* g = GameObject::Create("Box");
        g->transform().position(at);
        auto* v = g->AddComponent<BoxVisual>();
        v->size = size;
        v->color = color;
        return g;
    }
    Texture2D Frame() {
        stats_ = display_->Present();
        Texture2D shot;
        EXPECT_TRUE(display_->CaptureScreen(shot));
        return shot;
    }
    static float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
    static bool Differs(Color p, Color q) {
        return std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.03f;
    }
    // Pixels that differ between two frames inside [x0, x1) × [y0, y1).
    static int Differing(const Texture2D& a, const Texture2D& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Differs(a.GetPixel(x, y), b.GetPixel(x, y)) ? 1 : 0;
        return n;
    }
    // Pixels whose hue and saturation are the colour's, at any brightness the light gives them.
    static bool IsHue(Color c, Color of) {
        float m = std::max({c.r, c.g, c.b}), pm = std::max({of.r, of.g, of.b});
        if (m < 0.1f) return false;
        return std::fabs(c.r / m - of.r / pm) + std::fabs(c.g / m - of.g / pm) +
                   std::fabs(c.b / m - of.b / pm) <
               0.15f;
    }

    FrameStats stats_;
    static inline Display* display_ = nullptr;
};

}  // namespace wy::render::test
