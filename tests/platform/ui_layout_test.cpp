// Canvas scaling and rectangle layout: anchors, pivots, sizes, positions and scales to pixel
// rectangles on the three screen shapes the game is laid out for.
#include <gtest/gtest.h>

#include "platform/Resources.h"
#include "platform/UIAsset.h"
#include "platform/UILayout.h"
#include "test_files.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using test::WriteFile;

// Writes small UI descriptions as JSON to a temporary folder, builds object trees from them and
// checks the pixel rectangles, scroll offsets and canvas order that come out. The fixture puts one
// canvas tree on disk and builds it before every test; the layout group and scroll tests add files
// of their own beside it. UILayout::Update runs for a screen size before ScreenRect is read, since
// the rectangles depend on the scale that size gives. Pixel y counts down from the top edge while
// authored y counts up.
struct Expect {
    const char* path;
    PixelRect px;
};
// A screen size in pixels, the canvas scale it must give, and the rectangles expected after that
// scale is applied.
struct ScreenCase {
    Vector2 screen;
    float scale;
    std::vector<Expect> rects;
};

class UILayoutTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        // Authored for a 1080 x 1920 portrait screen, expanding to fit any other.
        WriteFile(assets.path(), "UI/Fixture.json", R"({
          "name": "Canvas", "canvas": {"reference": [1080, 1920], "expand": true},
          "children": [
            {"name": "Pause", "anchor": "top-right", "pos": [-100, -110], "size": [130, 130]},
            {"name": "List", "anchor": "bottom-stretch", "pivot": [0.5, 0], "pos": [0, 30], "size": [-40, 236],
             "children": [
               {"name": "Item", "anchor": "left", "pivot": [0, 0.5], "pos": [10, 0], "size": [200, 100], "scale": 2}
             ]},
            {"name": "Panel", "anchor": "center", "pivot": [0, 1], "pos": [-200, 100], "size": [400, 300]},
            {"name": "Bar", "anchor": "top-stretch", "pivot": [0, 1], "pos": [50, 0], "size": [-200, 80]}
          ]})");
        // The file has to be written and the root set before Instantiate, which finds "Fixture" as
        // UI/Fixture.json under that root.
        Resources::SetRoot(assets.path());
        UIAssets::Reset();
        root = UIAssets::Instantiate("Fixture", nullptr);
    }
    void TearDown() override {
        UIAssets::Reset();
        Resources::ResetRoot();
        Harness::TearDown();
    }
    // Paths are relative to the canvas, so "List/Item" is the Item under List. The path must name
    // an existing object with a RectTransform, as both lookups are dereferenced.
    PixelRect At(const char* path) {
        auto* t = root->transform().Find(path);
        return UILayout::ScreenRect(*t->gameObject().GetComponent<RectTransform>());
    }
    test::TempDir assets;
    GameObject* root = nullptr;
};

// Expanding takes the smaller of the two ratios to the reference: 1920 x 1080 gives min(1.778,
// 0.5625) = 0.5625, and so a canvas 1920 / 0.5625 = 3413.33 units wide. Pause has its centre 100
// units in from the right there, which puts its left edge at (3413.33 - 100 - 65) x 0.5625 =
// 1827.19.
TEST_F(UILayoutTest, AnchorsAndPivotsGiveThePixelRectanglesOnEachScreen) {
    // At scale 1, List ends 30 above the bottom, so its top is 2340 - 30 - 236 = 2074. Item's
    // pivot sits at List's mid-height, 2074 + 118 = 2192, and its doubled height of 200 puts its
    // top at 2092. Bar has pivot x 0 and starts 50 from the left anchor; a pivot of 0.5 would
    // start it at 540 + 50 - 440 = 150.
    const std::vector<ScreenCase> cases{
        {{1080, 2340},
         1.0f,
         {{"Pause", {915, 45, 130, 130}},
          {"List", {20, 2074, 1040, 236}},
          // Scaled twice about its left-middle pivot.
          {"List/Item", {30, 2092, 400, 200}},
          {"Panel", {340, 1070, 400, 300}},
          // Stretched across: the pivot picks the point between the anchors it is placed from.
          {"Bar", {50, 0, 880, 80}}}},
        {{720, 1280},
         2.0f / 3,
         {{"Pause", {610, 30, 86.667f, 86.667f}},
          {"List", {13.333f, 1102.667f, 693.333f, 157.333f}},
          {"List/Item", {20, 1114.667f, 266.667f, 133.333f}},
          {"Panel", {226.667f, 573.333f, 266.667f, 200}},
          {"Bar", {33.333f, 0, 586.667f, 53.333f}}}},
        // Landscape: the canvas keeps the full reference height and widens.
        {{1920, 1080},
         0.5625f,
         {{"Pause", {1827.1875f, 25.3125f, 73.125f, 73.125f}},
          {"List", {11.25f, 930.375f, 1897.5f, 132.75f}},
          {"List/Item", {16.875f, 940.5f, 225, 112.5f}},
          {"Panel", {847.5f, 483.75f, 225, 168.75f}},
          {"Bar", {28.125f, 0, 1807.5f, 45}}}},
    };
    auto* canvas = root->GetComponent<Canvas>();
    for (const auto& c : cases) {
        // One tree is laid out again for each screen, so nothing of the previous size may stick.
        UILayout::Update(c.screen);
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        EXPECT_NEAR(UILayout::CanvasScale(*canvas), c.scale, 1e-4);
        for (const auto& e : c.rects) {
            SCOPED_TRACE(e.path);
            const PixelRect r = At(e.path);
            EXPECT_NEAR(r.x, e.px.x, 0.01);
            EXPECT_NEAR(r.y, e.px.y, 0.01);
            EXPECT_NEAR(r.w, e.px.w, 0.01);
            EXPECT_NEAR(r.h, e.px.h, 0.01);
        }
    }
}

// The scale is the width ratio to the power (1 - match) times the height ratio to the power match.
// At 1080 x 2340 the ratios are 1 and 1.21875, and halfway gives the square root, 1.10397. Ratios
// of 2 and 0.5 cancel to 1, where a plain average would give 1.25.
TEST_F(UILayoutTest, MatchingBlendsWidthAndHeightInLogSpace) {
    CanvasScaler s;
    s.referenceResolution = {1080, 1920};
    struct Row {
        Vector2 screen;
        float match;
        float scale;
    };
    for (const Row& r : std::vector<Row>{{{1080, 2340}, 0, 1},
                                         {{1080, 2340}, 1, 1.21875f},
                                         {{1080, 2340}, 0.5f, 1.103970f},
                                         {{1920, 1080}, 0, 1.777778f},
                                         {{1920, 1080}, 1, 0.5625f},
                                         // Twice as wide and half as high: 1 at the midpoint.
                                         {{2160, 960}, 0.5f, 1}}) {
        s.matchWidthOrHeight = r.match;
        EXPECT_NEAR(UILayout::ScaleFactor(&s, r.screen), r.scale, 1e-5)
            << r.screen.x << "x" << r.screen.y << " match " << r.match;
    }
    // In this mode the screen size and the match left over from the loop have no say: the factor
    // comes back as it is. A null scaler counts as 1.
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 2;
    EXPECT_EQ(UILayout::ScaleFactor(&s, {100, 100}), 2);
    EXPECT_EQ(UILayout::ScaleFactor(nullptr, {100, 100}), 1);
}

// Row's authored width of 10 must give way to the fitted one, while its height of 100 stays
// because the vertical fit is off. The inactive Hidden takes neither width nor a gap. "repeat"
// yields numbered names, Cell0 to Cell4.
TEST_F(UILayoutTest, LayoutGroupsPlaceChildrenAndFittersSizeThem) {
    WriteFile(assets.path(), "UI/Row.json", R"({
      "name": "Canvas", "canvas": {"reference": [1000, 1000]},
      "children": [
        {"name": "Row", "anchor": "left", "pivot": [0, 0.5], "size": [10, 100],
         "layout": {"axis": "horizontal", "spacing": 10, "padding": 5, "align": 0.5},
         "fit": {"horizontal": true, "vertical": false},
         "children": [
           {"name": "A", "size": [100, 50]},
           {"name": "Hidden", "size": [500, 50], "active": false},
           {"name": "B", "size": [200, 80]}
         ]},
        {"name": "Grid", "anchor": "center", "size": [330, 400],
         "layout": {"axis": "grid", "cell": [100, 100], "spacing": 10, "align": 0},
         "children": [{"name": "Cell", "repeat": 5}]}
      ]})");
    auto* row = UIAssets::Instantiate("Row", nullptr);
    // Screen and reference are the same size, so one canvas unit is one pixel in the checks below.
    UILayout::Update({1000, 1000});
    auto rect = [&](const char* p) {
        return UILayout::ScreenRect(
            *row->transform().Find(p)->gameObject().GetComponent<RectTransform>());
    };
    // Padding, then the active children side by side, centred across the row.
    EXPECT_NEAR(rect("Row").w, 5 + 100 + 10 + 200 + 5, 1e-3);
    EXPECT_NEAR(rect("Row/A").x, 5, 1e-3);
    // Row is 100 high around y 500, so its top is 450. A is 50 high and starts at 450 + 25 = 475;
    // B is 80 high and starts at 450 + 10 = 460.
    EXPECT_NEAR(rect("Row/A").y, 475, 1e-3);
    EXPECT_NEAR(rect("Row/B").x, 115, 1e-3);
    EXPECT_NEAR(rect("Row/B").y, 460, 1e-3);
    // Three cells to a row (330 = 3 x 100 + 2 x 10), the fourth wraps.
    EXPECT_NEAR(rect("Grid/Cell2").x - rect("Grid/Cell0").x, 220, 1e-3);
    EXPECT_NEAR(rect("Grid/Cell3").x, rect("Grid/Cell0").x, 1e-3);
    EXPECT_NEAR(rect("Grid/Cell3").y - rect("Grid/Cell0").y, 110, 1e-3);
}

// The content is wider than the view, so its offset runs from 0 at the start to 400 - 1000 = -600
// at the end.
TEST_F(UILayoutTest, ScrollViewsStayWithinTheirContentAndFlingWithInertia) {
    WriteFile(assets.path(), "UI/Scroll.json", R"({
      "name": "Canvas", "canvas": {"reference": [1000, 1000]},
      "children": [
        {"name": "View", "anchor": "center", "size": [400, 100], "mask": true,
         "scroll": {"horizontal": true, "vertical": false, "content": "Content"},
         "children": [
           {"name": "Content", "anchor": "left", "pivot": [0, 0.5], "size": [1000, 100]}
         ]}
      ]})");
    auto* go = UIAssets::Instantiate("Scroll", nullptr);
    UILayout::Update({1000, 1000});
    auto* scroll = go->transform().Find("View")->gameObject().GetComponent<ScrollRect>();
    auto* content = scroll->content.get();
    int changes = 0;
    // The connection is kept in a variable because dropping it would end the listening.
    auto changed = scroll->onValueChanged.Add([&](Vector2) { ++changes; });
    scroll->Drag({100, 0}, 1.0f / 60);  // past the start: held at it
    EXPECT_EQ(content->anchoredPosition.x, 0);
    scroll->BeginDrag();
    scroll->Drag({-300, 0}, 1.0f / 60);
    EXPECT_EQ(content->anchoredPosition.x, -300);
    scroll->Drag({-1000, 0}, 1.0f / 60);  // the end of the content meets the end of the view
    EXPECT_EQ(content->anchoredPosition.x, -600);
    // Back from the end, so that the fling has room to move before it reaches -600.
    scroll->SetContentOffset({-200, 0});
    scroll->BeginDrag();
    scroll->Drag({-10, 0}, 1.0f / 60);
    scroll->EndDrag();
    const float released = content->anchoredPosition.x;
    RunFrames(30);
    EXPECT_LT(content->anchoredPosition.x, released) << "the fling carries on after the release";
    const float afterHalfSecond = content->anchoredPosition.x;
    RunFrames(600);
    // An exact comparison: the velocity has to be cut to zero in the end, not just shrink towards
    // it.
    EXPECT_EQ(scroll->velocity.x, 0) << "and dies down";
    EXPECT_LE(content->anchoredPosition.x, afterHalfSecond);
    EXPECT_GE(content->anchoredPosition.x, -600);
    EXPECT_GT(changes, 3);
}

// What is drawn and pressed, bottom first: root screen canvases by sorting order, ties in the
// order they were made (before and after a destroy pass), without nested, world, hidden,
// switched-off or destroyed ones.
TEST_F(UILayoutTest, RootCanvasesComeBySortingOrderThenCreation) {
    auto make = [](const char* name, int order, Transform* parent = nullptr) {
        auto* c = GameObject::Create(name, parent)->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    };
    auto names = [] {
        std::vector<std::string> out;
        for (auto* c : UILayout::RootCanvases()) out.push_back(c->gameObject().name);
        return out;
    };
    auto* front = make("Front", 5);
    make("Tie", 0);
    make("Back", -1);
    make("Nested", 9, &front->transform());
    make("World", 1)->renderMode = Canvas::RenderMode::WorldSpace;
    make("Hidden", 2)->gameObject().SetActive(false);
    make("Off", 3)->enabled(false);
    auto* gone = make("Gone", 4);
    // The destroy pass comes with the frame run next. Late is made after it, to show that creation
    // order still settles ties then.
    Destroy(&gone->gameObject());
    RunFrames(1);
    make("Late", 0);
    // "Canvas" is the fixture's own, the oldest of the three with order 0. Nested would come last
    // with its 9 if it counted, and World, Hidden, Off and Gone, with orders 1 to 4, would land
    // between Late and Front.
    EXPECT_EQ(names(), (std::vector<std::string>{"Back", "Canvas", "Tie", "Late", "Front"}));
}

}  // namespace
}  // namespace wy
