// The extension routines: identifier forms, colours and their markup, countdown and date
// texts, rotation and layer helpers, position copies and the animated number label.

#include <gtest/gtest.h>

#include "platform/Rendering.h"
#include "platform/UI.h"
#include "testkit/Harness.h"
#include "util/ColorExtend.h"
#include "util/DateTimeConverter.h"
#include "util/ShapeTransform.h"
#include "util/StringExtend.h"
#include "util/TextExtension.h"
#include "util/TransformExtend.h"
#include "util/VectorExtend.h"

namespace wy {
namespace {

// Letters are lowered, and spaces and hyphens turn into underscores; an empty name gives an empty
// identifier.
TEST(StringExtend, RegexToId) {
    const std::pair<const char*, const char*> cases[] = {
        {"Monster Truck-2", "monster_truck_2"},
        {"STAGE 1", "stage_1"},
        {"TRACK 1-2", "track_1_2"},
        {"", ""},
        {"K\xC4\xB1RMIZI", "kirmizi"},  // a dotless i reads as i
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(StringExtend::RegexToId(name), id) << name;
}

TEST(ColorExtend, AlphaAndMarkup) {
    EXPECT_EQ(ColorExtend::ConvertStringColor("Hi", Color{1, 0, 0, 1}),
              "<color=#FF0000FF>Hi</color>");
    // Channels are clamped to 0..1 before they become hex: 0.5 * 255 rounds to 80, 2.0 gives FF
    // and -1 gives 00. The alpha of 128 is written as 80.
    EXPECT_EQ(ColorExtend::ConverterColor(Color{0.5f, 2.0f, -1, 1}, 128), "80FF0080");
    // The type of the alpha matters: an int counts out of 255, a float is taken as it is, and a
    // negative value of either type means fully opaque.
    EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(Color{1, 1, 1, 0.2f}, -1).a, 1);
    EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(Color{1, 1, 1, 1}, 128).a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(Color{1, 1, 1, 1}, 0.25f).a, 0.25f);
    EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(Color{1, 1, 1, 0}, -0.5f).a, 1);
    Image image;
    image.color = Color{0.1f, 0.2f, 0.3f, 1};
    // The new colour is both written to the image and returned, with red, green and blue kept.
    const Color c = ColorExtend::SetAlpha(image, 0.5f);
    EXPECT_EQ(c, (Color{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ(ColorExtend::GetColor(image), c);
}

TEST(DateTimeConverter, CountDownAndParsing) {
    const int64_t now = DateTimeConverter::Ticks(2024, 3, 5, 12, 0, 0);
    const int64_t s = DateTimeConverter::kTicksPerSecond;
    // Parts of a second are cut off, so 10.5 s reads 00:10. The hours appear only when they are
    // not zero, even if whole days were dropped: a day and five minutes reads 05:00. A time that
    // is reached or past gives an empty text.
    const std::pair<int64_t, const char*> countdowns[] = {
        {(3600 + 2 * 60 + 3) * s + s / 2, "01:02:03"},
        {10 * s + s / 2, "00:10"},
        {(86400 + 2 * 3600 + 3 * 60 + 4) * s, "02:03:04"},  // days are not shown
        {(86400 + 5 * 60) * s, "05:00"},
        {-s, ""},
        {0, ""},
    };
    for (const auto& [ahead, text] : countdowns)
        EXPECT_EQ(DateTimeConverter::ToCountDown(now + ahead, now), text) << ahead;
    // Without a second argument the countdown is taken against the current time.
    EXPECT_EQ(DateTimeConverter::ToCountDown(DateTimeConverter::NowTicks() - s), "");

    // Text that cannot be read gives 0, the same value as the first day of year 1, so a caller
    // cannot tell the two apart. A time of day needs its seconds, and 12:30 AM is half past
    // midnight.
    const std::pair<const char*, int64_t> dates[] = {
        {"2024-03-05", DateTimeConverter::Ticks(2024, 3, 5)},
        {"2024-03-05 12:00:00", now},
        {"2024-03-05T12:00:00", now},
        {"3/5/2024 12:00:00 PM", now},
        {"3/5/2024 12:30:00 AM", DateTimeConverter::Ticks(2024, 3, 5, 0, 30, 0)},
        {"0001-01-01", 0},
        {"2023-02-29", 0},  // no such day
        {"soon", 0},
        {"2024-03-05 12:00", 0},
    };
    for (const auto& [text, ticks] : dates)
        EXPECT_EQ(DateTimeConverter::ToDateTime(text), ticks) << text;
    // Ticks count 100 ns from year 1.
    EXPECT_EQ(DateTimeConverter::Ticks(1970, 1, 1), 621355968000000000);
}

class Extensions : public test::Harness {};

TEST_F(Extensions, MeshRendererColoursFollowAGradient) {
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    ColorExtend::SetColor(*a, Color{0, 0, 1, 1});
    // A new renderer starts out white, and setting the alpha leaves the other channels alone.
    EXPECT_EQ(ColorExtend::SetAlpha(*b, 0.5f), (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(a->material.color, (Color{0, 0, 1, 1}));  // each renderer owns its material

    const Gradient redToGreen{{{0, Color{1, 0, 0, 1}}, {1, Color{0, 1, 0, 1}}}};
    // The run covers the gradient from 0.2 to 1.0 in 0.5 s. Its first colour is set and returned
    // at once, before any frame: at 0.2 red has dropped to 0.8 and green has risen to 0.2.
    EXPECT_EQ(ColorExtend::DOColor(*a, redToGreen, 0.5f, 0.2f, 1.0f), (Color{0.8f, 0.2f, 0, 1}));
    EXPECT_EQ(a->material.color, (Color{0.8f, 0.2f, 0, 1}));
    RunFor(0.25);
    EXPECT_GT(a->material.color.g, 0.2f);
    EXPECT_LT(a->material.color.g, 1.0f);
    // Together with the 0.25 s above this passes the 0.5 s of the run, so the colour rests at the
    // green end.
    RunFor(0.3);
    EXPECT_NEAR(a->material.color.g, 1.0f, 1e-5);
    EXPECT_NEAR(a->material.color.r, 0.0f, 1e-5);
}

TEST_F(Extensions, RotationsPositionsScalesAndLayers) {
    auto* obj = GameObject::Create("Obj");
    auto& t = obj->transform();
    TransformExtend::SetLocalRotation(t, {0, 0, 270});
    // The vector form reports angles with a sign, so 270 comes back as -90, while the 2D form
    // keeps 270.
    EXPECT_NEAR(TransformExtend::GetLocalRotation(t).z, -90, 1e-3);
    EXPECT_NEAR(TransformExtend::GetLocalRotation2D(t), 270, 1e-3);
    TransformExtend::SetRotation2D(t, 45);
    EXPECT_NEAR(TransformExtend::GetRotation2D(t), 45, 1e-3);

    TransformExtend::SetLocalPosition(t, 1, 2, 3);
    TransformExtend::SetLocalY(t, 9);
    TransformExtend::AddLocalZ(t, 1);
    // From (1, 2, 3), y is replaced by 9 and z grows by 1, while x is untouched.
    EXPECT_EQ(t.localPosition(), (Vector3{1, 9, 4}));
    TransformExtend::SetScale(t, 2.0f);
    TransformExtend::SetScaleX(t, 3);
    EXPECT_EQ(t.localScale(), (Vector3{3, 2, 2}));
    EXPECT_EQ(VectorExtend::Multi(Vector3{1, 2, 3}, Vector3{2, 3, 4}), (Vector3{2, 6, 12}));

    auto* child = GameObject::Create("Child", &t);
    auto* grandchild = GameObject::Create("Grandchild", &child->transform());
    // The layer goes down the whole tree, to the grandchild as well, whereas GetChilds lists
    // direct children only.
    TransformExtend::SetLayer(t, 5);
    EXPECT_EQ(grandchild->layer, 5);
    EXPECT_EQ(TransformExtend::GetChilds(t), std::vector<Transform*>{&child->transform()});

    bool done = false;
    // The single target value applies to x and y, so the z of 2 set earlier has to survive.
    TransformExtend::DOLocalScale(t, 1.5f, 0.2f, [&] { done = true; });
    RunFor(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(t.localScale(), (Vector3{1.5f, 1.5f, 2}));  // z kept
}

TEST_F(Extensions, PositionCopyTakesMatchingEntries) {
    auto* shape = GameObject::Create("Shape")->AddComponent<ShapeTransform>();
    for (float x : {1.0f, 2.0f, 3.0f}) {
        auto* ref = GameObject::Create("Ref");
        ref->transform().localPosition({x, 0, 0});
        shape->posList.emplace_back(ref);
    }
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    // Targets are matched with the reference positions by index, and a null target is passed over
    // while its index still counts.
    std::vector<Transform*> targets{&a->transform(), nullptr};
    EXPECT_EQ(shape->SetChildPos(&targets), shape);
    EXPECT_EQ(a->transform().localPosition().x, 1);
    // Index 1 gives B the x of 2 and index 2 gives A the x of 3. Index 3 lies past the three
    // references and must leave A where it is.
    targets = {nullptr, &b->transform(), &a->transform(), &a->transform()};
    shape->SetChildPos(&targets);
    EXPECT_EQ(b->transform().localPosition().x, 2);
    EXPECT_EQ(a->transform().localPosition().x, 3);  // the fourth entry has no reference
    EXPECT_EQ(shape->totalPos(), 3);
    EXPECT_EQ(shape->SetChildPos(nullptr), shape);
}

TEST_F(Extensions, NumberLabelCountsAndASecondCountFinishesTheFirst) {
    auto* text = GameObject::Create("Label")->AddComponent<Text>();
    bool firstDone = false, secondDone = false;
    TextExtension::DONumber(text, 0, 100, [&] { firstDone = true; });
    RunFor(0.25);
    const int midway = std::stoi(text->text);
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 100);
    // The first count jumps to its end before the second one starts writing.
    std::vector<std::string> seen;
    TextExtension::DONumber(text, 500, 600, 0.5f, "#0", [&] { secondDone = true; });
    // Checked before any frame runs: starting the second count has already written the first one's
    // end value, and 500 has not been written yet.
    EXPECT_EQ(text->text, "100");
    for (int i = 0; i < 60; ++i) {
        RunFrames(1);
        seen.push_back(text->text);
    }
    // A first count that was still alive would write numbers up to 100, so any text below 500
    // would give it away.
    for (const auto& s : seen) EXPECT_GE(std::stoi(s), 500) << s;
    EXPECT_EQ(text->text, "600");
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(secondDone);
    // The label's scale has to be back at one when the counts are over.
    EXPECT_EQ(text->transform().localScale(), Vector3::one());
    TextExtension::DONumber(nullptr, 0, 1);  // nothing to animate
}

}  // namespace
}  // namespace wy
