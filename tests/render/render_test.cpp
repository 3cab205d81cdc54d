// Small scenes rendered offscreen and judged by what a player would see in them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Graphics.h"
#include "platform/QualitySettings.h"
#include "platform/Rendering.h"
#include "platform/physics/Deformation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Vehicle.h"
#include "platform/physics/VehicleCamera.h"
#include "render/Display.h"
#include "testkit/Harness.h"

namespace wy::render {
namespace {

constexpr int kW = 96, kH = 96;

class RenderTest : public test::Harness {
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
    void TearDown() override { Harness::TearDown(); }

    Camera* MakeCamera(Vector3 at, Vector3 lookAt) {
        auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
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
        display_->Present();
        Texture2D shot;
        EXPECT_TRUE(display_->CaptureScreen(shot));
        return shot;
    }
    static float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
    static int Differing(const Texture2D& a, const Texture2D& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.03f) ++n;
            }
        return n;
    }

    static inline Display* display_ = nullptr;
};

TEST_F(RenderTest, BoxInFrontOfTheCameraCoversTheCentreAndTheSkyTheCorners) {
    MakeCamera({0, 0, -5}, {0, 0, 0});
    MakeSun({0.3f, -1, 0.5f}, Light::Shadows::None);
    Box({0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    Texture2D shot = Frame();
    ASSERT_EQ(shot.width(), kW);
    Color centre = shot.GetPixel(kW / 2, kH / 2);
    EXPECT_GT(centre.r, 0.3f);
    EXPECT_GT(centre.r, 2 * centre.g);
    EXPECT_GT(centre.r, 2 * centre.b);
    // the top corner sees the sky: blue above the horizon
    Color corner = shot.GetPixel(2, 2);
    EXPECT_GT(corner.b, corner.r);
    EXPECT_GT(corner.b, 0.5f);
    // the PNG of the frame decodes to the same picture
    test::TempDir dir;
    ASSERT_TRUE(shot.SavePNG(dir.path() / "shot.png"));
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(dir.path() / "shot.png"));
    EXPECT_EQ(back.width(), kW);
    EXPECT_EQ(back.pixels(), shot.pixels());
}

TEST_F(RenderTest, BoxBetweenTheSunAndTheGroundDarkensTheGroundOnlyWithShadowsOn) {
    MakeCamera({0, 14, -0.01f}, {0, 0, 0});  // looking straight down at the ground
    Box({0, -0.5f, 0}, {40, 1, 40}, {0.4f, 0.4f, 0.4f, 1});
    Box({0, 4, 0}, {2, 0.3f, 2}, {0.2f, 0.2f, 0.9f, 1});  // the blocker, above the centre
    // low from the side, so the blocker's shadow falls on the ground beside it
    auto* sun = MakeSun({0.8f, -1, 0}, Light::Shadows::Hard);
    auto darkened = [&](const Texture2D& a, const Texture2D& b) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Luma(a.GetPixel(x, y)) < Luma(b.GetPixel(x, y)) - 0.1f) ++n;
        return n;
    };
    sun->shadows = Light::Shadows::None;
    Texture2D off = Frame();
    sun->shadows = Light::Shadows::Hard;
    Texture2D hard = Frame();
    sun->shadows = Light::Shadows::Soft;
    Texture2D soft = Frame();
    EXPECT_GT(darkened(hard, off), 100) << "the blocker's shadow on the ground";
    EXPECT_GT(darkened(soft, off), 100);
    EXPECT_EQ(darkened(off, hard), 0) << "a shadow never brightens anything";
    // the light travels towards +x (the image's right): the shadow lies right of the blocker
    EXPECT_LT(Luma(hard.GetPixel(kW / 2 + 20, kH / 2)),
              Luma(off.GetPixel(kW / 2 + 20, kH / 2)) - 0.1f);
    EXPECT_NEAR(Luma(hard.GetPixel(kW / 2 - 30, kH / 2)), Luma(off.GetPixel(kW / 2 - 30, kH / 2)),
                0.02f);
    // with a preset that has no shadow map the light's shadows are off as well
    QualitySettings::SetQualityLevel(0);
    Texture2D low = Frame();
    EXPECT_EQ(darkened(low, off), 0);
}

}  // namespace
}  // namespace wy::render
