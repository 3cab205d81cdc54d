// Screens as data: the asset format, its errors, and binding elements by path.
#include <gtest/gtest.h>

#include "platform/Resources.h"
#include "platform/UIAsset.h"
#include "test_files.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using test::WriteFile;

// Gives each test its own asset folder with a small widget and a screen that includes it. Both the
// resource root and the store of parsed assets are shared by the process, so set-up and tear-down
// have to switch them together.
class UIAssetTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        // The widget's values are chosen so that a test can see which survive an include: size 300
        // x 100, an empty label at font size 40, and a plain button.
        WriteFile(assets.path(), "UI/Widgets/Button.json", R"({
          "name": "Button", "size": [300, 100], "image": {"sprite": "ui/button", "type": "sliced"},
          "button": true,
          "children": [{"name": "Label", "anchor": "stretch", "text": {"value": "", "size": 40}}]})");
        // Covers the ways a screen builds on other data: Play includes the widget and changes it,
        // Pip is repeated, and Hidden starts inactive. Inside Play, "set" reaches a child of the
        // included widget by name.
        WriteFile(assets.path(), "UI/Screen.json", R"({
          "name": "Screen", "anchor": "stretch",
          "children": [
            {"name": "Play", "include": "Widgets/Button", "pos": [0, -200], "image": {"color": "#3ccf5a"},
             "button": {"back": true},
             "set": {"Label": {"text": {"value": "PLAY", "size": 60}}}},
            {"name": "Pips", "layout": {"axis": "horizontal"},
             "children": [{"name": "Pip", "repeat": 3, "step": [10, 0], "image": {"sprite": "ui/pip"}}]},
            {"name": "Hidden", "active": false, "text": {"value": "later"}}
          ]})");
        Resources::SetRoot(assets.path());
        // Parsed assets are kept between loads, so without this a Screen parsed from an earlier
        // folder could be used again.
        UIAssets::Reset();
    }
    void TearDown() override {
        UIAssets::Reset();
        Resources::ResetRoot();
        Harness::TearDown();
    }
    // The message of the error that loading or binding `asset` raises.
    std::string ErrorOf(const std::string& asset, const std::string& text) {
        // Overwrites the file when the name was used before. The reset after it makes the next
        // load read the new text instead of the kept one.
        WriteFile(assets.path(), "UI/" + asset + ".json", text);
        UIAssets::Reset();
        try {
            UIAssets::Load(asset);
        } catch (const UIAssetError& e) {
            return e.what();
        }
        // Returned as text, so a bad asset that loads without complaint shows up as a plain
        // mismatch against the expected message.
        return "<no error>";
    }
    test::TempDir assets;
};

// Follows each value to its source: what the including screen sets wins, and what it leaves out
// stays as the widget has it.
TEST_F(UIAssetTest, BuildsTheTreeWithIncludesChangesAndCopies) {
    auto* root = UIAssets::Instantiate("Screen", nullptr);
    const UIView v("Screen", *root);
    auto* play = v.Get<Button>("Play");
    ASSERT_NE(play, nullptr);
    // The widget has a plain button; the back marker comes from the screen's own "button" entry.
    EXPECT_TRUE(play->GetComponent<BackButtonTarget>());
    auto* img = v.Get<Image>("Play");
    EXPECT_EQ(img->sprite, "ui/button") << "kept from the included widget";
    EXPECT_EQ(img->type, Image::Type::Sliced);
    // The middle pair of #3ccf5a is the green channel: 0xcf is 207, and 207 / 255 is about 0.81.
    EXPECT_NEAR(img->color.g, 0xcf / 255.0f, 1e-6) << "changed by the including screen";
    EXPECT_EQ(play->targetGraphic.get(), img);
    EXPECT_EQ(v.Get<Text>("Play/Label")->text, "PLAY");
    EXPECT_EQ(v.Get<Text>("Play/Label")->fontSize, 60);
    // Size and position show both sources on one element: 300 x 100 comes from the widget, the
    // offset of -200 from the screen.
    EXPECT_EQ(v.Get<RectTransform>("Play")->sizeDelta, (Vector2{300, 100}));
    EXPECT_EQ(v.Get<RectTransform>("Play")->anchoredPosition, (Vector2{0, -200}));
    // Copies are numbered from 0 and moved by their number times the step: 2 x 10 = 20.
    EXPECT_EQ(v.Get<RectTransform>("Pips/Pip2")->anchoredPosition, (Vector2{20, 0}));
    // An inactive element is still built, so it can be bound now and shown later.
    EXPECT_FALSE(v.Object("Hidden")->activeSelf());
    EXPECT_EQ(v.Get<Text>("Hidden")->text, "later");
}

// A view can be bound to a built tree or to the asset alone. Both must give the same message, so
// that a check without objects finds the same mistakes as the real binding.
TEST_F(UIAssetTest, BindingNamesTheFileAndTheElementWhenSomethingDoesNotFit) {
    auto* root = UIAssets::Instantiate("Screen", nullptr);
    const UIView built("Screen", *root);
    const UIView checked("Screen");  // from the asset alone, as at start-up
    struct Case {
        std::function<void(const UIView&)> bind;
        std::string message;
    };
    const std::vector<Case> cases{
        {[](const UIView& v) { v.Get<Button>("Actions/Play"); },
         "UI/Screen.json: element Actions/Play: missing"},
        {[](const UIView& v) { v.Get<Toggle>("Play"); },
         "UI/Screen.json: element Play: is not a toggle"},
        {[](const UIView& v) { v.Sub("Play").Get<Button>("Label"); },
         "UI/Screen.json: element Play/Label: is not a button"},
    };
    for (const auto& c : cases) {
        for (const UIView* v : {&built, &checked}) {
            try {
                c.bind(*v);
                // Reached when the binding did not throw; without it, a missing error would pass
                // in silence.
                ADD_FAILURE() << "no error for " << c.message;
            } catch (const UIAssetError& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
    // Without a built tree there is no component to return, so a null result from a checking view
    // means that the element fits, while an error means it does not.
    EXPECT_EQ(checked.Get<Button>("Play"), nullptr) << "a check binds nothing";
    EXPECT_NE(built.Get<Button>("Play"), nullptr);
}

TEST_F(UIAssetTest, BadAssetsAreRefusedWithTheFileTheElementAndWhy) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\n  \"name\": \"A\",\n  \"size\": [1, 2\n}", "UI/Bad.json: line 4, column 1"},
        {R"({"name": "A", "children": [{"name": "B", "szie": [1, 2]}]})",
         "UI/Bad.json: element A/B: unknown field szie"},
        {R"({"name": "A", "image": {"sprite": 3}})",
         "UI/Bad.json: element A: image.sprite has a value of the wrong kind"},
        {R"({"name": "A", "text": {"align": "justified"}})",
         "UI/Bad.json: element A: text.align has a value of the wrong kind"},
        {R"({"name": "A", "image": {"color": "#12345"}})",
         "UI/Bad.json: element A: image.color has a value of the wrong kind"},
        {R"({"name": "A", "anchor": "middle"})",
         "UI/Bad.json: element A: unknown anchor \"middle\""},
        {R"({"name": "A", "children": [{"name": "B"}, {"name": "B"}]})",
         "UI/Bad.json: element A/B: has a sibling of that name"},
        {R"({"name": "A", "children": [{"size": [1, 1]}]})",
         "UI/Bad.json: element A/: has no name"},
        {R"({"name": "A", "children": [{"name": "B", "include": "Widgets/Nope"}]})",
         "UI/Widgets/Nope.json: no such file"},
        {R"({"name": "A", "children": [{"include": "Widgets/Button", "set": {"Icon": {}}}]})",
         "UI/Bad.json: element A/Button: set names Icon, which it does not hold"},
        {R"({"name": "A", "scroll": {"content": "Content"}})",
         "UI/Bad.json: element A: scroll.content names Content, which it does not hold"},
        {R"({"name": "A", "children": [{"name": "B", "include": "Bad"}]})",
         "UI/Bad.json: element A/B: includes nest too deeply"},
    };
    for (const auto& c : cases) {
        const std::string got = ErrorOf("Bad", c.text);
        // Compares just the start of the message, since the first case leaves out the parser's own
        // wording after the position. The full text is printed on a mismatch.
        EXPECT_EQ(got.substr(0, std::string(c.message).size()), c.message) << got;
    }
}

// An included asset is parsed once; every element that includes it gets its own copy, and the
// nesting limit counts from the asset being loaded, whichever asset came first.
TEST_F(UIAssetTest, EachIncludeIsItsOwnCopyAndNestingIsCountedFromTheLoadedAsset) {
    // A and B include the same widget, but A alone changes the label. If the two shared one parsed
    // element, the "A" would turn up in B as well.
    WriteFile(assets.path(), "UI/Two.json", R"({
      "name": "Two", "children": [
        {"name": "A", "include": "Widgets/Button", "set": {"Label": {"text": {"value": "A"}}}},
        {"name": "B", "include": "Widgets/Button"}]})");
    auto* root = UIAssets::Instantiate("Two", nullptr);
    const UIView v("Two", *root);
    EXPECT_EQ(v.Get<Text>("A/Label")->text, "A");
    EXPECT_EQ(v.Get<Text>("B/Label")->text, "") << "the change to A is not B's";
    // Looks at the parsed widget itself, which would hold "A" if the change had been written into
    // the kept asset instead of a copy.
    EXPECT_EQ(UIAssets::Load("Widgets/Button").children.at(0).parts.at("text").at("value"), "")
        << "nor the widget's";

    // L0 includes L1 ... includes L10, which includes nothing: L0 is one level too deep, L1
    // fits, whether or not L1 and what it includes were loaded before.
    for (int k = 0; k <= 10; ++k)
        WriteFile(assets.path(), "UI/L" + std::to_string(k) + ".json",
                  k == 10 ? std::string(R"({"name": "L"})")
                          : R"({"name": "L", "children": [{"name": "C", "include": "L)" +
                                std::to_string(k + 1) + "\"}]}");
    // Both orders are needed. With L1 to L10 already kept, a limit counted while parsing files
    // would see one new file for L0 and let it through.
    for (const bool deepFirst : {false, true}) {
        UIAssets::Reset();
        if (deepFirst) {
            EXPECT_NO_THROW(UIAssets::Load("L1"));  // L1 ... L10 parsed and kept
        }
        try {
            UIAssets::Load("L0");
            ADD_FAILURE() << "L0 nests ten includes deep";
        } catch (const UIAssetError& e) {
            // From L0, the include inside L9 is the tenth in the chain, so the error names L9 and
            // its child C. From L1 the same include is the ninth and fits.
            EXPECT_EQ(std::string(e.what()), "UI/L9.json: element L/C: includes nest too deeply")
                << deepFirst;
        }
        // The failed load of L0 must not spoil the assets it shares with L1.
        EXPECT_NO_THROW(UIAssets::Load("L1"));
    }
}

}  // namespace
}  // namespace wy
