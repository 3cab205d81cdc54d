// Pointers on the interface: what a finger hits, what it presses and clicks, drags in scroll
// views and sliders, and the phone's back button.
#include <gtest/gtest.h>

#include "platform/EventSystem.h"
#include "platform/Resources.h"
#include "platform/UIAsset.h"
#include "platform/UILayout.h"
#include "test_files.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using test::WriteFile;

// Screen pixels equal canvas units here (a 1000 x 1000 screen, y from the top).
constexpr const char* kScreen = R"({
  "name": "Canvas", "canvas": {"reference": [1000, 1000], "sorting": 0},
  "children": [
    {"name": "Play", "anchor": "center", "size": [400, 200], "image": true, "button": true,
     "children": [{"name": "Label", "anchor": "stretch", "text": {"value": "PLAY"}}]},
    {"name": "Fade", "anchor": "stretch", "group": {"blocksRaycasts": false},
     "children": [{"name": "Dim", "anchor": "stretch", "image": true}]},
    {"name": "Locked", "anchor": "top", "pivot": [0.5, 1], "size": [400, 100], "group": {"interactable": false},
     "children": [{"name": "Buy", "anchor": "stretch", "image": true, "button": true}]},
    {"name": "Back", "anchor": "top-left", "pivot": [0, 1], "size": [100, 100], "image": true, "button": {"back": true}},
    {"name": "List", "anchor": "bottom", "pivot": [0.5, 0], "size": [400, 100], "image": true, "mask": true,
     "scroll": {"horizontal": true, "vertical": false, "content": "Content"},
     "children": [
       {"name": "Content", "anchor": "left", "pivot": [0, 0.5], "size": [1200, 100],
        "children": [{"name": "Item", "anchor": "left", "pivot": [0, 0.5], "size": [100, 100], "image": true, "button": true},
                     {"name": "Far", "anchor": "left", "pivot": [0, 0.5], "pos": [900, 0], "size": [100, 100], "image": true, "button": true}]}
     ]},
    {"name": "Volume", "anchor": "left", "pivot": [0, 0.5], "pos": [0, -200], "size": [200, 40], "image": true,
     "slider": {"min": 0, "max": 10, "whole": true}},
    {"name": "Music", "anchor": "right", "pivot": [1, 0.5], "pos": [0, -200], "size": [100, 100], "image": true, "toggle": true}
  ]})";

// Sorted at 10, above the screen's 0. The panel covers the full width and y from 0 to 250; its
// close button spans x 900 to 1000 and y 75 to 175.
constexpr const char* kPopup = R"({
  "name": "PopupCanvas", "canvas": {"reference": [1000, 1000], "sorting": 10},
  "children": [
    {"name": "Panel", "anchor": "top-stretch", "pivot": [0.5, 1], "size": [0, 250], "image": true,
     "children": [{"name": "Close", "anchor": "right", "pivot": [1, 0.5], "size": [100, 100], "image": true, "button": {"back": true}}]}
  ]})";

// Drives pointer events at fixed coordinates against two canvases and records clicks by element
// path. The order is: build the canvases, lay them out, then send events. A test that shows or
// hides the popup has to lay out again before it points at anything.
class UIInputTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        WriteFile(assets.path(), "UI/Screen.json", kScreen);
        WriteFile(assets.path(), "UI/Popup.json", kPopup);
        Resources::SetRoot(assets.path());
        UIAssets::Reset();
        screen = UIAssets::Instantiate("Screen", nullptr);
        popup = UIAssets::Instantiate("Popup", nullptr);
        // Hidden at first, so the tests start with the lower canvas uncovered.
        popup->SetActive(false);
        for (const char* name : {"Play", "Locked/Buy", "Back", "List/Content/Item",
                                 "List/Content/Far", "PopupCanvas/Panel/Close"}) {
            auto* b = Find<Button>(name);
            // Captures a pointer to a string literal, which outlives the loop. The popup's button
            // is connected too, although its canvas is inactive at this time.
            clickWatch.push_back(b->onClick.Add([this, name] { clicks.push_back(name); }));
        }
        Layout();
    }
    void TearDown() override {
        // The pointer state is shared by the process, so a press that a failed test left open is
        // dropped before the objects go.
        EventSystem::CancelAll();
        UIAssets::Reset();
        Resources::ResetRoot();
        Harness::TearDown();
    }
    // The size equals the reference size of both canvases, so one canvas unit is one pixel and the
    // coordinates in the tests can be read straight from the assets.
    void Layout() { UILayout::Update({1000, 1000}); }
    template <typename T>
    T* Find(const std::string& path) {
        // Paths in the popup carry the prefix "PopupCanvas/", which is 12 characters long and is
        // cut off because the search starts below the root. Other paths belong to the screen. The
        // path must name an existing element, as the result is used unchecked.
        const bool inPopup = path.rfind("PopupCanvas/", 0) == 0;
        GameObject* root = inPopup ? popup : screen;
        const std::string rel = inPopup ? path.substr(12) : path;
        return root->transform().Find(rel)->gameObject().GetComponent<T>();
    }
    // Press and release at one point with no move between, so it cannot turn into a drag.
    void Tap(Vector2 p) {
        EventSystem::PointerDown(0, p);
        EventSystem::PointerUp(0, p);
    }
    test::TempDir assets;
    GameObject* screen = nullptr;
    GameObject* popup = nullptr;
    std::vector<std::string> clicks;
    // Declared after clicks, so these handles are destroyed before the list that their handlers
    // write to.
    std::vector<Connection> clickWatch;
};

TEST_F(UIInputTest, APressClicksTheControlUnderItWhenReleasedOverIt) {
    auto* play = Find<Button>("Play");
    // Through the fading overlay, which lets rays pass, to the button (its label is no target).
    EXPECT_EQ(EventSystem::Raycast({500, 500}), play->GetComponent<Graphic>());
    // Play is 400 x 200 around the centre, so it spans x 300 to 700 and y 400 to 600. The press
    // and the release below are different points inside it.
    EventSystem::PointerDown(0, {450, 520});
    EXPECT_TRUE(play->isPressed());
    EXPECT_TRUE(clicks.empty()) << "a click comes with the release";
    EventSystem::PointerUp(0, {460, 510});
    EXPECT_FALSE(play->isPressed());
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});

    clicks.clear();
    EventSystem::PointerDown(0, {500, 500});
    // Outside Play and the other controls, so the release that follows has no button to click.
    EventSystem::PointerMove(0, {900, 900});
    EXPECT_FALSE(play->isPressed()) << "the pressed look follows the finger off the button";
    EventSystem::PointerUp(0, {900, 900});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UIInputTest, TheTopmostTargetWinsAndGroupsBlockOrDisable) {
    // A group that is not interactable: its button takes the hit and does nothing.
    Tap({500, 50});
    EXPECT_FALSE(Find<Button>("Locked/Buy")->isPressed());
    EXPECT_TRUE(clicks.empty());
    // The disabled look comes from the group above the button, not from a setting on the button
    // itself.
    EXPECT_EQ(Find<Button>("Locked/Buy")->CurrentTint(),
              Find<Button>("Locked/Buy")->colors.disabledColor);

    // A canvas sorted above covers the top of the screen: the back button under it is out of
    // reach, and its own close button is on top.
    popup->SetActive(true);
    Layout();
    // Back fills the corner from 0 to 100, but the popup's panel lies over it. The panel has no
    // button, yet its image takes the hit, so nothing is clicked.
    Tap({50, 50});
    EXPECT_TRUE(clicks.empty());
    Tap({950, 125});
    EXPECT_EQ(clicks, std::vector<std::string>{"PopupCanvas/Panel/Close"});
    clicks.clear();
    popup->SetActive(false);
    Layout();
    // The same point as before: with the popup hidden, Back gets the tap again.
    Tap({50, 50});
    EXPECT_EQ(clicks, std::vector<std::string>{"Back"});
}

TEST_F(UIInputTest, DraggingAScrollViewScrollsItAndClicksNothing) {
    auto* content = Find<RectTransform>("List/Content");
    // The list spans x 300 to 700 and y 900 to 1000. Item starts at the list's left edge, so it
    // covers x 300 to 400.
    Tap({350, 950});
    EXPECT_EQ(clicks, std::vector<std::string>{"List/Content/Item"}) << "a tap still clicks";
    clicks.clear();

    EventSystem::PointerDown(0, {350, 950});
    EventSystem::PointerMove(0, {345, 950});  // inside the threshold: still a press
    EXPECT_TRUE(Find<Button>("List/Content/Item")->isPressed());
    // Far past the threshold, so the press becomes a drag: the scroll view takes over and Item
    // loses its pressed look.
    EventSystem::PointerMove(0, {150, 950});
    EventSystem::PointerMove(0, {100, 952});
    EXPECT_FALSE(Find<Button>("List/Content/Item")->isPressed());
    EventSystem::PointerUp(0, {100, 952});
    EXPECT_TRUE(clicks.empty());
    // The full way of the finger counts, including the part before the threshold: 100 - 350 =
    // -250.
    EXPECT_NEAR(content->anchoredPosition.x, -250, 1e-3) << "the content follows the finger";
    Layout();

    // The mask clips: the far item lies under the screen's right half but outside the view.
    EXPECT_EQ(EventSystem::Raycast({950, 950}), nullptr);
    // The wheel scrolls too, within the bounds.
    EventSystem::Wheel({500, 950}, {0, -100});
    // The content is 1200 wide in a view of 400, so it can move by 800 at most. The wheel step
    // would go further and is held there.
    EXPECT_NEAR(content->anchoredPosition.x, -800, 1e-3);
    Layout();
    // Far now spans x 400 to 500, from 300 - 800 + 900, so this is its middle.
    Tap({450, 950});
    EXPECT_EQ(clicks, std::vector<std::string>{"List/Content/Far"});
}

TEST_F(UIInputTest, SlidersFollowTheFingerAndTogglesFlip) {
    auto* volume = Find<Slider>("Volume");
    std::vector<float> values;
    // Collects the values in order, so the comparison below also shows that the release adds no
    // further change.
    auto changed = volume->onValueChanged.Add([&](float v) { values.push_back(v); });
    EventSystem::PointerDown(0, {50, 700});
    EventSystem::PointerMove(0, {160, 700});
    EventSystem::PointerMove(0, {500, 700});  // past the end: held at the top
    EventSystem::PointerUp(0, {500, 700});
    // The slider is 200 wide from x 0 and runs from 0 to 10 in whole steps: 50 gives 2.5, rounded
    // to 3; 160 gives 8; 500 is held at 10. The last point is outside the slider, which still
    // follows the finger that pressed it.
    EXPECT_EQ(values, (std::vector<float>{3, 8, 10}));

    auto* music = Find<Toggle>("Music");
    // The middle of the toggle, which spans x 900 to 1000 and y 650 to 750. One tap switches it
    // on, the next off.
    Tap({950, 700});
    EXPECT_TRUE(music->isOn());
    Tap({950, 700});
    EXPECT_FALSE(music->isOn());
}

TEST_F(UIInputTest, TheBackButtonPressesTheTopmostReachableBackTarget) {
    // The result tells whether a target was pressed. With the popup hidden, that is the screen's
    // own Back.
    EXPECT_TRUE(EventSystem::Back());
    EXPECT_EQ(clicks, std::vector<std::string>{"Back"});
    clicks.clear();
    popup->SetActive(true);
    Layout();
    // Both canvases now hold a back target. The popup is sorted higher, and its panel covers the
    // screen's Back, so Close is pressed.
    EXPECT_TRUE(EventSystem::Back());
    EXPECT_EQ(clicks, std::vector<std::string>{"PopupCanvas/Panel/Close"});
    clicks.clear();
    // Nothing to go back to: a covered target is left alone.
    Find<Button>("PopupCanvas/Panel/Close")->interactable = false;
    // Close can no longer be pressed, but the panel still covers the screen's Back. The call must
    // not fall through to it, so it reports false.
    EXPECT_FALSE(EventSystem::Back());
    EXPECT_TRUE(clicks.empty());
}

}  // namespace
}  // namespace wy
