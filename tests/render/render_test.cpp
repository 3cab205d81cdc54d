// Small scenes rendered offscreen and judged by what a player would see in them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/physics/Deformation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Vehicle.h"
#include "platform/physics/VehicleCamera.h"
#include "quality/Quality.h"
#include "render/Gl.h"

namespace wy::render::test {
namespace {

TEST_F(RenderTest, BoxInFrontOfTheCameraCoversTheCentreAndTheSkyTheCorners) {
    MakeCamera({0, 0, -5}, {0, 0, 0});
    MakeSun({0.3f, -1, 0.5f}, Light::Shadows::None);
    Box({0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    // every preset: scaled down (Low), straight into the output (Medium), multisampled
    for (int preset = 3; preset >= 0; --preset) {
        QualitySettings::SetQualityLevel(preset);
        Texture2D shot = Frame();
        ASSERT_EQ(shot.width(), kW);
        Color centre = shot.GetPixel(kW / 2, kH / 2);
        EXPECT_GT(centre.r, 0.3f) << preset;
        EXPECT_GT(centre.r, 2 * centre.g) << preset;
        EXPECT_GT(centre.r, 2 * centre.b) << preset;
        // the top corner sees the sky: blue above the horizon
        Color corner = shot.GetPixel(2, 2);
        EXPECT_GT(corner.b, corner.r) << preset;
        EXPECT_GT(corner.b, 0.5f) << preset;
        // the box's edge stays where it is, whatever the preset draws at
        EXPECT_FALSE(Differs(shot.GetPixel(kW / 2 + 12, kH / 2), centre)) << preset;
        EXPECT_TRUE(Differs(shot.GetPixel(kW / 2 + 20, kH / 2), centre)) << preset;
    }
    Texture2D shot = Frame();
    // the PNG of the frame decodes to the same picture
    wy::test::TempDir dir;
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

// The driven vehicle's package: a road to drive on (a collider only, so that nothing but the
// vehicle is drawn) and a car whose body has a paint no other pixel has.
class VehicleRenderTest : public RenderTest {
  protected:
    static constexpr Color kPaint{0.9f, 0.1f, 0.8f, 1};
    void SetUp() override {
        RenderTest::SetUp();
        GameObject* road = GameObject::Create("Road");
        road->transform().position({0, -0.5f, 0});
        road->AddComponent<BoxCollider>(Vector3{400, 1, 400});
        MakeSun({0.5f, -1, -0.5f}, Light::Shadows::None);  // lights the left side and the nose
    }
    VehicleController* Car(VehicleSpawnMode mode) {
        return SpawnVehicle(wy::test::TestVehicleTemplate(100, kPaint), {0, 0.8f, 0}, {}, mode);
    }
};

TEST_F(VehicleRenderTest, AWheelThatSpinsChangesItsPixelsFromFrameToFrameAndOneAtRestDoesNot) {
    VehicleController* car = Car(VehicleSpawnMode::Player);
    ASSERT_NE(car, nullptr);
    // A camera riding on the car, looking at the front-left wheel from the side: the car does
    // not move in the picture, only what turns on it does.
    Vector3 wheel = car->wheels[0]->transform().position();
    MakeCamera(wheel + Vector3{-2.2f, 0.15f, 0}, wheel, &car->transform());
    RunFor(1.0);  // settled on its suspension
    auto changedOverOneFrame = [&] {
        Texture2D a = Frame();
        RunFrames(1);
        Texture2D b = Frame();
        return Differing(a, b, 0, 0, kW, kH);
    };
    car->brakeInput = 1;
    int atRest = changedOverOneFrame();
    car->brakeInput = 0;
    car->throttleInput = 1;
    RunFor(1.5);  // about 30 km/h: a quarter turn of the spokes every frame or so
    ASSERT_GT(car->speed(), 15);
    int spinning = changedOverOneFrame();
    EXPECT_LT(atRest, 20);
    EXPECT_GT(spinning, 150) << "the rim's spokes turn with the wheel";
}

TEST_F(VehicleRenderTest, ADentMovesTheBodyNearTheBlowAndNothingFarFromIt) {
    VehicleController* car = Car(VehicleSpawnMode::Preview);
    ASSERT_NE(car, nullptr);
    std::vector<MeshPart*> parts;
    for (auto& m : car->meshParts) parts.push_back(m.get());
    car->deformer()->Setup(parts);
    car->deformer()->params.radius = 0.5f;
    // Close to the nose, which is lit: a bent face shades differently.
    MakeCamera({0, 0.6f, 3.4f}, {0, 0.45f, 2});
    RunFrames(2);
    MeshPart* panel = car->meshParts.back().get();
    ASSERT_NE(panel, nullptr);
    std::vector<Vector3> before = panel->vertices();
    Texture2D a = Frame();

    Vector3 hit = car->transform().TransformPoint({0.75f, 0.25f, 2.0f});  // the nose, right
    ASSERT_GT(car->deformer()->Feed(hit, {0, 0, -30000}), 0);
    float radius = car->deformer()->params.radius;
    int near = 0, far = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        Vector3 world = panel->transform().TransformPoint(before[i]);
        bool moved = !(panel->vertices()[i] == before[i]);
        if (Vector3::Distance(world, hit) < radius * 0.5f) near += moved ? 1 : 0;
        if (Vector3::Distance(world, hit) >= radius) far += moved ? 1 : 0;
    }
    EXPECT_GT(near, 0);
    EXPECT_EQ(far, 0);

    Texture2D b = Frame();
    // the car faces the camera, so its right side is the picture's left: that part changes,
    // the other end of the nose does not
    EXPECT_GT(Differing(a, b, 0, 0, kW / 2, kH), 40);
    EXPECT_EQ(Differing(a, b, kW / 2, 0, kW, kH), 0);
}

TEST_F(VehicleRenderTest, TheChaseCameraKeepsTheVehicleInTheMiddleThirdOfTheFrame) {
    // the bot's vehicle as the game spawns it, weaving so that the camera's heading lags
    auto tpl = VehicleTemplate::LoadFile(wy::test::AssetsDir() / "Vehicles" / "Rustbucket.json");
    ASSERT_TRUE(tpl);
    VehicleController* car = SpawnVehicle(tpl, {0, 0.8f, 0}, {}, VehicleSpawnMode::Player);
    ASSERT_NE(car, nullptr);
    GameObject* chase = GameObject::Create("Chase");
    chase->AddComponent<Camera>();
    chase->AddComponent<VehicleCamera>();
    car->throttleInput = 1;
    for (int second = 1; second <= 6; ++second) {
        car->steerInput = second % 3 == 0 ? -0.6f : 0.4f;
        RunFor(1.0);
        Texture2D shot = Frame();
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (IsHue(shot.GetPixel(x, y), tpl->paint)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        ASSERT_GT(n, 60) << "the car is in the picture after " << second << " s";
        EXPECT_GT(sx / n, kW / 3.0) << second << " s";
        EXPECT_LT(sx / n, 2 * kW / 3.0) << second << " s";
        EXPECT_GT(sy / n, kH / 3.0) << second << " s";
        EXPECT_LT(sy / n, 2 * kH / 3.0) << second << " s";
    }
    EXPECT_GT(car->speed(), 30);
}

TEST_F(RenderTest, AMeshTheRendererDoesNotKnowIsABoxWithOneWarning) {
    MakeCamera({0, 0, -5}, {0, 0, 0});
    MakeSun({0.3f, -1, 0.5f}, Light::Shadows::None);
    for (float x : {0.0f, 30.0f}) {  // two of them, the second out of sight
        auto* r = GameObject::Create("Teapot")->AddComponent<MeshRenderer>();
        r->transform().position({x, 0, 0});
        r->mesh = "teapot";
        r->size = {1.5f, 1.5f, 1.5f};
        r->material.color = {0.1f, 0.8f, 0.1f, 1};
    }
    Frame();
    Texture2D shot = Frame();
    Color centre = shot.GetPixel(kW / 2, kH / 2);
    EXPECT_GT(centre.g, 2 * centre.r) << "drawn as a box in its own colour";
    // the box's square outline: inside at a third of its half-width, sky just outside it
    EXPECT_TRUE(IsHue(shot.GetPixel(kW / 2 + 8, kH / 2 + 8), {0.1f, 0.8f, 0.1f, 1}));
    EXPECT_FALSE(IsHue(shot.GetPixel(kW / 2 + 20, kH / 2 + 20), {0.1f, 0.8f, 0.1f, 1}));
    EXPECT_EQ(log.Count("[Renderer] unknown mesh \"teapot\" on Teapot: drawn as a box"), 1u);
}

TEST_F(RenderTest, CameraRenderDrawsIntoItsTextureWhichEncodesToPng) {
    MakeSun({0.3f, -1, 0.5f}, Light::Shadows::None);
    Box({0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    Box({0, 0, 10}, {9, 4, 1}, {0.1f, 0.1f, 0.9f, 1});  // behind the red box
    Camera* main = MakeCamera({0, 0, -5}, {0, 0, 0});
    // a second camera beside the scene, looking past the red box at the blue one
    Camera* thumb = MakeCamera({2.5f, 0, -5}, {2.5f, 0, 10});
    thumb->targetTexture = std::make_shared<RenderTexture>(64, 40);
    EXPECT_EQ(Camera::main(), main) << "a camera with a target does not draw the screen";
    ASSERT_TRUE(thumb->Render());
    const Texture2D& img = thumb->targetTexture->contents;
    ASSERT_EQ(img.width(), 64);
    ASSERT_EQ(img.height(), 40);
    Color c = img.GetPixel(32, 20);
    EXPECT_GT(c.b, 2 * c.r) << "the thumbnail camera's own view";
    // the screen still shows the main camera's view
    Color screen = Frame().GetPixel(kW / 2, kH / 2);
    EXPECT_GT(screen.r, 2 * screen.b);

    auto png = img.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    wy::test::TempDir dir;
    ASSERT_TRUE(img.SavePNG(dir.path() / "thumb.png"));
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(dir.path() / "thumb.png"));
    EXPECT_EQ(back.pixels(), img.pixels());

    // what cannot be drawn fails with a warning rather than drawing
    thumb->targetTexture = std::make_shared<RenderTexture>(0, 40);
    EXPECT_FALSE(thumb->Render());
    EXPECT_TRUE(log.ContainsPart("a render texture of 0x40 cannot be drawn"));
    thumb->targetTexture.reset();
    EXPECT_FALSE(thumb->Render());
    Graphics::SetDevice(nullptr);
    thumb->targetTexture = std::make_shared<RenderTexture>(8, 8);
    EXPECT_FALSE(thumb->Render());
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot(dir.path() / "none.png"));
    Graphics::SetDevice(display_);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.png"));
}

TEST_F(RenderTest, OverlaysRunAfterTheSceneInTheirOrderWhileTheirConnectionsHoldThem) {
    MakeCamera({0, 0, -5}, {0, 0, 0});
    Box({0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    std::vector<int> calls;
    // each pass fills the left half with its colour: the last one to run is the one seen
    auto fill = [&](int tag, float r, float g, float b) {
        return [&calls, tag, r, g, b](const OverlayContext& ctx) {
            calls.push_back(tag);
            EXPECT_EQ(ctx.width, kW);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, ctx.width / 2, ctx.height);
            glClearColor(r, g, b, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        };
    };
    Renderer& renderer = display_->renderer();
    Connection top = renderer.AddOverlay(10, fill(10, 0, 1, 0));
    Connection bottom = renderer.AddOverlay(-5, fill(-5, 0, 0, 1));
    Connection middle = renderer.AddOverlay(3, fill(3, 1, 1, 1));
    Connection alsoMiddle = renderer.AddOverlay(3, fill(4, 1, 1, 1));
    Texture2D shot = Frame();
    EXPECT_EQ(calls, (std::vector<int>{-5, 3, 4, 10}));
    Color left = shot.GetPixel(10, kH / 2), right = shot.GetPixel(kW / 2 + 2, kH / 2);
    EXPECT_GT(left.g, 0.9f);
    EXPECT_LT(left.r + left.b, 0.1f);
    EXPECT_GT(right.r, 2 * right.g) << "the scene stays where no pass drew";

    calls.clear();
    top.Disconnect();
    alsoMiddle = renderer.AddOverlay(-10, [&](const OverlayContext&) {
        calls.push_back(-10);
        middle.Disconnect();  // a pass may take out one that has not run yet
    });
    shot = Frame();
    EXPECT_EQ(calls, (std::vector<int>{-10, -5}));
    EXPECT_GT(shot.GetPixel(10, kH / 2).b, 0.9f);
    // a render texture gets the scene alone
    calls.clear();
    Camera* thumb = MakeCamera({0, 0, -5}, {0, 0, 0});
    thumb->targetTexture = std::make_shared<RenderTexture>(16, 16);
    ASSERT_TRUE(thumb->Render());
    EXPECT_TRUE(calls.empty());
    // a connection that outlives its renderer does nothing when it goes
    auto other = std::make_unique<Renderer>();
    Connection orphan = other->AddOverlay(0, [](const OverlayContext&) {});
    other.reset();
    orphan.Disconnect();
}

TEST_F(RenderTest, ASoftwareRendererStartsAtTheCheapestPreset) {
    const std::string& name = display_->rendererName();
    if (name.find("llvmpipe") == std::string::npos && name.find("softpipe") == std::string::npos)
        GTEST_SKIP() << "drawn by " << name;
    EXPECT_EQ(QualityManager::ChooseQuality(SystemInfo::platform(), 16384,
                                            SystemInfo::graphicsMemorySize()),
              Quality::Low)
        << "even with plenty of system memory";
}

}  // namespace
}  // namespace wy::render::test
