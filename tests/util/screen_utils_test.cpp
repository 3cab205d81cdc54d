// Screen and layout utilities: size classes and scale bands, the device's diagonal, layout
// refreshes around changing texts, and screenshots at a multiple of the screen's resolution.
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/Screen.h"
#include "platform/UILayout.h"
#include "render/Display.h"
#include "testkit/Harness.h"
#include "util/CameraTakeScreenShot.h"
#include "util/ContentFitterRefresh.h"
#include "util/ScreenUtils.h"

namespace wy {
namespace {

class ScreenUtilsTest : public test::Harness {
  protected:
    void TearDown() override {
        // The measuring function is static, so one set by a test would otherwise serve the tests
        // after it.
        Text::measure = nullptr;
        Harness::TearDown();
    }
    // A UI area of `size` on a screen of the same size, watched by a ScreenUtils.
    ScreenUtils* Watch(Vector2 size, float dpi = 420) {
        ScreenMetrics m;
        m.width = static_cast<int>(size.x);
        m.height = static_cast<int>(size.y);
        m.dpi = dpi;
        // The screen is set before the component exists, so its first look already finds the right
        // size and dpi.
        Screen::Set(m);
        auto* go = GameObject::Create("Area");
        go->AddComponent<RectTransform>()->sizeDelta = size;
        return go->AddComponent<ScreenUtils>();
    }
};

TEST_F(ScreenUtilsTest, ClassifiesTheScreenAndPicksTheBandsFactor) {
    struct Case {
        Vector2 size;
        ScreenOrientation orientation;
        Vector2 ratio;
        float screenRatio, factor;
        const char* band;
    };
    // The ratio is the size divided by its greatest common divisor, longer side first: 1080 x 2340
    // shares 180, which gives 13:6 and 13 / 6 = 2.16667. A square counts as portrait. The 4:3 band
    // has two factors, 1.12 for 4:3 itself and 1.22 for the square.
    const Case cases[] = {
        {{1080, 2340}, ScreenOrientation::Portrait, {13, 6}, 2.16667f, 0.9f, "21:9"},
        // Just below the 1.78 bound.
        {{1920, 1080}, ScreenOrientation::Landscape, {16, 9}, 1.77778f, 1.0f, "16:9"},
        {{1024, 768}, ScreenOrientation::Landscape, {4, 3}, 1.33333f, 1.12f, "4:3"},
        {{1000, 1000}, ScreenOrientation::Portrait, {1, 1}, 1.0f, 1.22f, "4:3"},
        {{1080, 2160}, ScreenOrientation::Portrait, {2, 1}, 2.0f, 0.96f, "18:9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
        // The classification is static and outlives the watcher, so each case starts by clearing
        // what the last one left.
        ScreenUtils::classState.Reset();
        auto* s = Watch(c.size);
        std::vector<std::string> raised;
        // All four events are listened to, so a band raised by mistake shows up beside the
        // expected one.
        const std::pair<Event<float>*, const char*> bands[] = {
            {&s->is43, "4:3"}, {&s->is169, "16:9"}, {&s->is189, "18:9"}, {&s->is219, "21:9"}};
        std::vector<Connection> listening;
        for (auto [event, name] : bands)
            listening.push_back(event->Add([&raised, name = std::string(name), c](float f) {
                EXPECT_FLOAT_EQ(f, c.factor);
                raised.push_back(name);
            }));
        std::vector<Vector2> sizes;
        listening.push_back(s->onSizeChanged.Add([&](Vector2 v) { sizes.push_back(v); }));
        RunFrames(1);
        EXPECT_EQ(ScreenUtils::currentOrientation, c.orientation);
        EXPECT_EQ(ScreenUtils::uiScreenRect.ratio, c.ratio);
        EXPECT_NEAR(s->screenRatio, c.screenRatio, 1e-4);
        EXPECT_EQ(raised, std::vector<std::string>{c.band});
        EXPECT_EQ(sizes, std::vector<Vector2>{c.size});
        // An unchanged area raises nothing on later frames.
        RunFrames(3);
        EXPECT_EQ(raised.size(), 1u);
        EXPECT_EQ(sizes.size(), 1u);
        // The watcher goes before the next case changes the screen, and the frame lets the
        // destruction take effect.
        Destroy(&s->gameObject());
        RunFrames(1);
    }
    EXPECT_TRUE(log.Contains("Screen Portrait scaleRatio 0.9"));
    EXPECT_TRUE(log.Contains("Screen Landscape scaleRatio 1"));
    // The greatest common divisor: 1080 = 6 * 180 and 2340 = 13 * 180. A second value of zero ends
    // the search and gives back the first.
    EXPECT_EQ(ScreenUtils::Factor(1080, 2340), 180);
    EXPECT_EQ(ScreenUtils::Factor(7, 0), 7);
}

// The diagonal in pixels divided by the dpi: 1536 x 2048 has a diagonal of 2560, and 2560 / 324 is
// about 7.9.
TEST_F(ScreenUtilsTest, TheDiagonalTellsTabletsFromPhones) {
    // 1536 x 2048 at 324 dpi: 7.9 inches; 1080 x 2340 at 422 dpi: 6.1 inches.
    auto* tablet = Watch({1536, 2048}, 324);
    EXPECT_NEAR(tablet->DeviceDiagonalSizeInInches(), 7.9f, 0.01f);
    EXPECT_TRUE(log.ContainsPart("Getting device inches: 7.9"));
    EXPECT_TRUE(log.ContainsPart("Tablets: 7.9"));
    // Cleared so that the tablet's line cannot be taken for one written by the phone.
    log.Clear();
    auto* phone = Watch({1080, 2340}, 422);
    EXPECT_NEAR(phone->DeviceDiagonalSizeInInches(), 6.1f, 0.01f);
    EXPECT_TRUE(log.ContainsPart("Getting device inches: 6.1"));
    EXPECT_FALSE(log.ContainsPart("Tablets:"));
}

TEST_F(ScreenUtilsTest, APanelAroundAChangingTextResizesInTheSameFrame) {
    // A fixed width of 10 per character replaces real fonts, so the expected sizes can be worked
    // out by hand.
    Text::measure = [](const Text& t) { return Vector2{10.0f * t.text.size(), 40}; };
    auto* panel = GameObject::Create("Panel");
    panel->AddComponent<RectTransform>()->sizeDelta = {0, 60};
    auto* row = panel->AddComponent<LayoutGroup>();
    row->axis = LayoutGroup::Axis::Horizontal;
    row->padding = 10;
    panel->AddComponent<ContentSizeFitter>()->fitHorizontal = true;
    auto* labelGo = GameObject::Create("Label", &panel->transform());
    labelGo->AddComponent<RectTransform>();
    auto* label = labelGo->AddComponent<Text>();
    labelGo->AddComponent<ContentSizeFitter>()->fitHorizontal = true;
    label->text = "ab";
    // The panel's width depends on the label's, so the label has to be fitted first. This
    // component is told which text to follow.
    auto* refresh = panel->AddComponent<ContentFitterRefresh>();
    refresh->contentText = label;
    RunFrames(1);
    EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->sizeDelta.x, 10 + 20 + 10);
    label->text = "abcdef";
    // One frame must settle both: six characters make the label 60 wide and the panel 80, with 10
    // of padding on each side.
    RunFrames(1);
    EXPECT_FLOAT_EQ(labelGo->GetComponent<RectTransform>()->sizeDelta.x, 60);
    EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->sizeDelta.x, 10 + 60 + 10);
}

// One offscreen display serves the whole suite, opened before its first test and deleted after its
// last.
class ScreenShotTest : public ScreenUtilsTest {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        // The static pointer takes over ownership here, and the suite's tear-down deletes it by
        // hand.
        display_ = render::Display::Open({false, 64, 36, true, false}, error).release();
        ASSERT_NE(display_, nullptr) << "offscreen rendering is not available: " << error;
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    static inline render::Display* display_ = nullptr;
};

TEST_F(ScreenShotTest, RendersAtAMultipleOfTheScreenAndSavesUnderItsName) {
    // An ASSERT leaves only the function it stands in, so the test checks the display itself
    // before it renders.
    ASSERT_NE(display_, nullptr);
    ScreenMetrics m;
    m.width = 1280;
    m.height = 720;
    Screen::Set(m);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    auto* shot = GameObject::Create("Shots")->AddComponent<CameraTakeScreenShot>();
    shot->cameraMain = cam;
    Texture2D image;
    ASSERT_TRUE(shot->Render(image));
    // Four times the screen in both directions: 4 * 1280 and 4 * 720.
    EXPECT_EQ(image.width(), 5120);
    EXPECT_EQ(image.height(), 2880);
    EXPECT_EQ(cam->targetTexture, nullptr) << "the camera's own target is back";

    // The same factor on a 32 x 18 screen gives the saved file its width of 4 * 32 = 128.
    m.width = 32;
    m.height = 18;
    Screen::Set(m);
    Application::persistentDataPath(dataDir.str());
    // Slashes in the name become underscores, so the dots cannot climb out of the data folder and
    // the file lands directly in it.
    const std::string path = shot->SaveScreenshotToPersistentData("../../etc/shot.png");
    EXPECT_EQ(path, (dataDir.path() / ".._.._etc_shot.png").string()) << "the name stays a name";
    Texture2D saved;
    ASSERT_TRUE(saved.LoadImage(path));
    EXPECT_EQ(saved.width(), 128);
    const std::string named = CameraTakeScreenShot::DefaultName();
    // The name holds the current time, so the test compares its length and its prefix, not the
    // digits.
    EXPECT_EQ(named.size(), std::string("SS-2026.01.02.03.04.05.png").size()) << named;
    EXPECT_EQ(named.rfind("SS-", 0), 0u);
}

}  // namespace
}  // namespace wy
