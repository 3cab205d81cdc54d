// The interface drawn offscreen and judged by its pixels: images of each kind, masks, group
// alpha, disabled looks and texts; and every shipped text shaped with glyphs the fonts have.
#include <gtest/gtest.h>

#include "platform/Localization.h"
#include "platform/Resources.h"
#include "platform/UIAsset.h"
#include "render/Display.h"
#include "render/ui/UiFrontEnd.h"
#include "test_files.h"
#include "testkit/Harness.h"

namespace wy::render::ui {
namespace {

// The scenes' reference size of 200 x 200 is written out in Draw, so it must change together with
// these for one unit to stay one pixel.
constexpr int kW = 200, kH = 200;

// The display is opened once for the whole suite and the interface is attached anew for each test.
// A test describes its scene as JSON, Draw turns that into a picture, and the checks read single
// pixels of it.
class UiRenderTest : public test::Harness {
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
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // display.
        ASSERT_NE(display_, nullptr);
        Harness::SetUp();
        std::string error;
        ui_ = UiFrontEnd::Attach(*display_, error);
        ASSERT_NE(ui_, nullptr) << error;
    }
    void TearDown() override {
        // The interface is released first, while the engine it was attached under still runs;
        // Harness::TearDown then shuts the engine down.
        ui_.reset();
        UIAssets::Reset();
        // Undoes the SetRoot in Draw, so that the next test's Attach finds the shipped assets
        // again and not this test's folder.
        Resources::ResetRoot();
        Harness::TearDown();
    }
    // Builds a 200 x 200 canvas (one unit a pixel) from `children` and draws a frame.
    Texture2D Draw(const std::string& children) {
        test::WriteFile(assets_.path(), "UI/Scene.json",
                        R"({"name": "Canvas", "canvas": {"reference": [200, 200]}, "children": [)" +
                            children + "]}");
        // The sprites were packed from the shipped assets when the interface was attached; the
        // scene comes from the test's folder.
        Resources::SetRoot(assets_.path());
        // Each Draw loads under the same name, "Scene", so the reset comes after the root has
        // moved and before the scene is instantiated.
        UIAssets::Reset();
        root_ = UIAssets::Instantiate("Scene", nullptr);
        return Frame();
    }
    Texture2D Frame() {
        display_->Present();
        Texture2D shot;
        // ASSERT can't be used in a function that returns a value, so a failed capture marks the
        // test as failed and the checks still run on the texture.
        EXPECT_TRUE(display_->CaptureScreen(shot));
        return shot;
    }
    // Compares red, green and blue one by one and ignores alpha. The default tolerance of 0.06 is
    // about 15 steps of 255.
    static bool Near(Color a, Color b, float tol = 0.06f) {
        return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol &&
               std::fabs(a.b - b.b) < tol;
    }
    static inline Display* display_ = nullptr;
    std::unique_ptr<UiFrontEnd> ui_;
    test::TempDir assets_;
    GameObject* root_ = nullptr;
};

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

TEST_F(UiRenderTest, ImagesFillTheirRectanglesByKind) {
    // A white backdrop, then on it: a plain red square, a half-filled bar from the left, a
    // quarter of a radial fill from the top, clockwise.
    const Texture2D shot = Draw(R"(
      {"name": "Back", "anchor": "stretch", "image": {"color": "#000000"}},
      {"name": "Square", "anchor": "top-left", "pivot": [0, 1], "pos": [10, -10], "size": [40, 40], "image": {"color": "#ff0000"}},
      {"name": "Bar", "anchor": "top-left", "pivot": [0, 1], "pos": [10, -70], "size": [100, 20],
       "image": {"color": "#0000ff", "type": "filled", "fill": "horizontal", "amount": 0.5}},
      {"name": "Dial", "anchor": "top-left", "pivot": [0, 1], "pos": [100, -110], "size": [80, 80],
       "image": {"color": "#ff0000", "type": "filled", "fill": "radial", "origin": 2, "amount": 0.25}})");
    // Positions count up from the top left corner and pixels count down, so pos [10, -10] starts
    // at pixel (10, 10). The square covers 10 to 50 both ways: (30, 30) is inside it, and (60, 30)
    // shows the black backdrop.
    EXPECT_TRUE(Near(shot.GetPixel(30, 30), kRed));
    EXPECT_TRUE(Near(shot.GetPixel(60, 30), Color::black()));
    // The bar runs from x = 10 to 110, so an amount of 0.5 ends the fill at x = 60, between the
    // two samples.
    EXPECT_TRUE(Near(shot.GetPixel(30, 80), kBlue)) << "the filled half";
    EXPECT_TRUE(Near(shot.GetPixel(90, 80), Color::black())) << "the empty half";
    // The dial's centre is (140, 150): from the top, a clockwise quarter covers the top right.
    EXPECT_TRUE(Near(shot.GetPixel(160, 125), kRed));
    // These two catch a wrong direction or start: a counterclockwise quarter from the top would
    // cover (120, 125), and a clockwise one starting at the right would cover (160, 175).
    EXPECT_TRUE(Near(shot.GetPixel(120, 125), Color::black()));
    EXPECT_TRUE(Near(shot.GetPixel(160, 175), Color::black()));
    EXPECT_EQ(ui_->renderer().stats().drawCalls, 1) << "one batch for the whole canvas";
}

TEST_F(UiRenderTest, MasksClipGroupsFadeAndDisabledControlsDim) {
    const Texture2D shot = Draw(R"(
      {"name": "Back", "anchor": "stretch", "image": {"color": "#000000"}},
      {"name": "View", "anchor": "top-left", "pivot": [0, 1], "pos": [10, -10], "size": [50, 50], "mask": true,
       "children": [{"name": "Wide", "anchor": "top-left", "pivot": [0, 1], "size": [150, 50], "image": {"color": "#ff0000"}}]},
      {"name": "Faded", "anchor": "top-left", "pivot": [0, 1], "pos": [10, -80], "size": [50, 50], "group": {"alpha": 0.5},
       "children": [{"name": "Fill", "anchor": "stretch", "image": {"color": "#ffffff"}}]},
      {"name": "Off", "anchor": "top-left", "pivot": [0, 1], "pos": [100, -80], "size": [50, 50],
       "image": {"color": "#ffffff"}, "button": {"interactable": false}},
      {"name": "On", "anchor": "top-left", "pivot": [0, 1], "pos": [100, -140], "size": [50, 50],
       "image": {"color": "#ffffff"}, "button": true})");
    EXPECT_TRUE(Near(shot.GetPixel(30, 30), kRed));
    // The child is 150 wide and reaches x = 160, but its masked parent ends at x = 60. Without
    // clipping this pixel would be red.
    EXPECT_TRUE(Near(shot.GetPixel(100, 30), Color::black())) << "outside the mask";
    // The alpha is set on the parent and the image sits on its child, so this also shows that the
    // group's alpha reaches its children: white at 0.5 over black gives 0.5.
    EXPECT_TRUE(Near(shot.GetPixel(30, 105), {0.5f, 0.5f, 0.5f, 1})) << "half the group's alpha";
    // The centres of two white squares of the same size, which differ only in whether their button
    // is interactable.
    const Color off = shot.GetPixel(125, 105), on = shot.GetPixel(125, 165);
    EXPECT_TRUE(Near(on, Color::white()));
    EXPECT_LT(off.r, 0.5f) << "a disabled button is drawn dimmed";
    // The backdrop is black, so a button that wasn't drawn at all would read 0 and pass the check
    // above; this one rules that out.
    EXPECT_GT(off.r, 0.1f);
}

TEST_F(UiRenderTest, NineSliceBordersKeepTheirSizeWhileTheMiddleStretches) {
    // The button frame's rounded corners stay rounded on a wide, low box.
    const Texture2D shot = Draw(R"(
      {"name": "Back", "anchor": "stretch", "image": {"color": "#000000"}},
      {"name": "Frame", "anchor": "top-left", "pivot": [0, 1], "pos": [10, -10], "size": [180, 60],
       "image": {"sprite": "ui/panel", "type": "sliced"}})");
    // The frame starts at (10, 10), so this pixel is just inside its corner, where a plain
    // rectangle would already be filled.
    EXPECT_TRUE(Near(shot.GetPixel(11, 11), Color::black())) << "the corner is cut round";
    EXPECT_GT(shot.GetPixel(100, 40).r, 0.8f) << "the middle is filled";
    EXPECT_GT(shot.GetPixel(20, 40).r, 0.8f) << "the left edge is filled at its middle";
}

TEST_F(UiRenderTest, TextsDrawInsideTheirBoxAndMissingSpritesShowAPlaceholder) {
    const Texture2D shot = Draw(R"(
      {"name": "Back", "anchor": "stretch", "image": {"color": "#000000"}},
      {"name": "Label", "anchor": "top-left", "pivot": [0, 1], "pos": [10, -10], "size": [180, 60],
       "text": {"value": "WWWW", "size": 40, "bold": true, "fit": true, "wrap": false}},
      {"name": "Nope", "anchor": "top-left", "pivot": [0, 1], "pos": [10, -120], "size": [40, 40],
       "image": {"sprite": "ui/no_such_sprite"}})");
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool lit = shot.GetPixel(x, y).r > 0.5f && shot.GetPixel(x, y).g > 0.5f;
            // Only lit pixels above y = 100 are counted, which keeps the placeholder, at y = 120
            // to 160, out of the sum: a lit pixel at (5, 50) adds one to `outside`, one at (20,
            // 130) adds nothing.
            const bool inBox = x >= 10 && x < 190 && y >= 10 && y < 70;
            (inBox ? inside : outside) += lit && (y < 100);
        }
    EXPECT_GT(inside, 200) << "the letters are drawn";
    EXPECT_EQ(outside, 0) << "and stay in their box";
    EXPECT_TRUE(log.Contains("[Sprites] no sprite \"ui/no_such_sprite\": showing a placeholder"));
    // Both samples lie in the placeholder's box, on one row and 10 pixels apart, so a single flat
    // colour would make them equal.
    const Color a = shot.GetPixel(14, 134), b = shot.GetPixel(24, 134);
    EXPECT_FALSE(Near(a, b)) << "a checkered placeholder";
}

TEST_F(UiRenderTest, ShrinkToFitMakesALongTextFitItsBox) {
    Text t;
    t.text = "A TEXT FAR TOO LONG FOR ITS BOX";
    t.fontSize = 40;
    t.bestFit = true;
    t.wrap = false;
    t.minFontSize = 8;
    // Layout measures the text without drawing a scene. The size asked for is 40 and the box is
    // 200 wide; the check below leaves half a pixel for fractional widths.
    const TextBlock fitted = ui_->renderer().Layout(t, 40, 200, 40);
    EXPECT_TRUE(fitted.fits);
    EXPECT_LE(fitted.width, 200.5f);
    EXPECT_GT(fitted.width, 150) << "the largest size that fits, not the smallest";
    EXPECT_LT(fitted.fontPx, 40);
    t.bestFit = false;
    t.wrap = true;
    const TextBlock wrapped = ui_->renderer().Layout(t, 20, 120, 200);
    EXPECT_GT(wrapped.lines, 1) << "wrapping breaks it into lines";
    EXPECT_LE(wrapped.width, 120.5f);
}

// Every text of every language shapes to glyphs the fonts have: no missing-glyph boxes, in
// Japanese above all.
TEST_F(UiRenderTest, EveryShippedTextShapesToGlyphsTheFontsHave) {
    FontSet& fonts = ui_->renderer().fonts();
    ASSERT_TRUE(fonts.ok());
    const auto japanese = fonts.Shape("ガレージ", 40, true);
    // Four characters must give four glyphs, one for each.
    ASSERT_EQ(japanese.size(), 4u);
    for (const auto& g : japanese) {
        EXPECT_GE(g.face, 0);
        // Glyph 0 is the one a font shows for a character it lacks.
        EXPECT_NE(g.glyph, 0u);
        EXPECT_GT(g.advance, 20);
    }
    Localization::Reset();
    for (const auto& language : Localization::Languages()) {
        const auto table = Resources::LoadJson("Strings/" + language);
        // A listed language without its table stops the test here, before the table is read.
        ASSERT_TRUE(table) << language;
        for (auto& [key, text] : table->items()) {
            std::string s = text.get<std::string>();
            // A line break is not a character to draw, and a font may have no glyph for it, so it
            // would be reported as missing.
            std::replace(s.begin(), s.end(), '\n', ' ');
            // Both weights are shaped, since a glyph found in one need not exist in the other.
            for (bool bold : {false, true})
                for (const auto& g : fonts.Shape(s, 32, bold))
                    EXPECT_NE(g.glyph, 0u) << language << " " << key << ": " << s;
        }
    }
    // These names are given here in their own scripts, apart from the tables, and are checked in
    // bold only.
    for (const char* name : {"Français", "日本語", "Español"})
        for (const auto& g : fonts.Shape(name, 32, true)) EXPECT_NE(g.glyph, 0u) << name;
}

}  // namespace
}  // namespace wy::render::ui
