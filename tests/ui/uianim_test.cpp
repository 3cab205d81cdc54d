// Show and hide animations: positions against the root, refusals, hooks, children, fades.

#include <gtest/gtest.h>

#include "testkit/Harness.h"
#include "ui/UIAnim.h"

namespace wy {
namespace {

// Gives each test a 1920 x 1080 canvas that carries the manager, and builds panels below it. The
// expected positions in the tests are worked out from this size.
class UIAnimTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        // Both lists are static and outlast a test, so they are emptied before any new panel is
        // made.
        UIAnimManager::ScreenList.clear();
        UIAnimManager::PopupList.clear();
        Engine::BuildScope scope;
        auto* root = GameObject::Create("Canvas");
        auto* rt = root->AddComponent<RectTransform>();
        rt->sizeDelta = {1920, 1080};
        root->AddComponent<UIAnimManager>();
        rootTf = &root->transform();
    }
    UIAnim* Panel(const std::string& name, NavigationType nav = NavigationType::None,
                  Transform* parent = nullptr, Vector2 size = {800, 600}) {
        // The size and the navigation kind are both set while the scope is open, so the panel is
        // fully described when the scope closes.
        Engine::BuildScope scope;
        auto* go = GameObject::Create(name, parent ? parent : rootTf);
        go->AddComponent<RectTransform>()->sizeDelta = size;
        auto* a = go->AddComponent<UIAnim>();
        a->navigation = nav;
        return a;
    }
    Transform* rootTf = nullptr;
};

TEST_F(UIAnimTest, DefaultPanelSlidesInFromBelowAndOutAgain) {
    auto* p = Panel("Garage");
    std::vector<UIAnimStatus> seen;
    auto statusChanged = p->OnAnimStatusChanged.Add([&](UIAnimStatus s) { seen.push_back(s); });
    // A panel nobody has shown is switched off by its first frame; the other tests run one frame
    // for the same reason before they begin.
    RunFrames(1);
    EXPECT_FALSE(p->gameObject().activeSelf()) << "starts deactivated";

    p->Show();
    EXPECT_TRUE(p->gameObject().activeSelf());
    EXPECT_TRUE(p->isAnimation());
    // Half its own height (pivot 0.5) plus half the root's height below the centre.
    EXPECT_FLOAT_EQ(p->rectTransform->anchoredPosition.y, -(600 * 0.5f + 1080 * 0.5f));
    EXPECT_FLOAT_EQ(p->rectTransform->anchoredPosition.x, 0.0f);
    // The slide in is still running after 0.2 s and over by 0.3 s. The slide out is shorter: still
    // running at 0.15 s, over by 0.2 s.
    RunFor(0.2);
    EXPECT_EQ(p->status(), UIAnimStatus::IsShowing);
    RunFor(0.1);
    EXPECT_EQ(p->status(), UIAnimStatus::IsShow);
    EXPECT_FLOAT_EQ(p->rectTransform->anchoredPosition.y, 0.0f);

    p->Hide();
    RunFor(0.15);
    EXPECT_EQ(p->status(), UIAnimStatus::IsHiding);
    RunFor(0.05);
    EXPECT_EQ(p->status(), UIAnimStatus::IsHide);
    EXPECT_FALSE(p->gameObject().activeSelf());
    // Hiding ends where showing began: 600 / 2 + 1080 / 2 = 840 below the centre.
    EXPECT_FLOAT_EQ(p->rectTransform->anchoredPosition.y, -840.0f);
    EXPECT_EQ(seen, (std::vector<UIAnimStatus>{UIAnimStatus::IsShowing, UIAnimStatus::IsShow,
                                               UIAnimStatus::IsHiding, UIAnimStatus::IsHide}));
}

// An edge position is half the root's size plus the pivot's share of the panel's own size. With
// pivot (0, 1) and size 400 x 200, y is 1 * 200 + 540 = 740 in both directions, and x is 0 * 400 +
// 960 = 960.
TEST_F(UIAnimTest, EdgePositions) {
    auto* p = Panel("P", NavigationType::None, nullptr, {400, 200});
    p->rectTransform->pivot = {0, 1};
    // Moves the root off zero so that ParentPosition has something to return. The edge cases
    // expect no trace of this shift.
    UIAnimManager::RootRectTransform->anchoredPosition = {5, 7};
    struct Case {
        MovePosition pos;
        Vector2 expect;
    };
    for (auto c : {Case{MovePosition::TopScreenEdge, {0, 200 + 540}},
                   Case{MovePosition::BottomScreenEdge, {0, -(200 + 540.0f)}},
                   Case{MovePosition::RightScreenEdge, {960, 0}},
                   Case{MovePosition::LeftScreenEdge, {-960, 0}},
                   Case{MovePosition::ParentPosition, {5, 7}}}) {
        Vector2 got = UIAnimManager::GetPosBy(p->rectTransform.get(), c.pos);
        EXPECT_FLOAT_EQ(got.x, c.expect.x) << Name(c.pos);
        EXPECT_FLOAT_EQ(got.y, c.expect.y) << Name(c.pos);
    }
    // A value outside the enumeration must not fail: it falls to the default branch, which logs
    // and leaves x at 0.
    Vector2 bad = UIAnimManager::GetPosBy(p->rectTransform.get(), static_cast<MovePosition>(9));
    EXPECT_FLOAT_EQ(bad.x, 0);
    EXPECT_TRUE(log.Contains(
        "[UIAnimaion] This should not happen! DoMoveIn in UIAnimator went to the default "
        "setting!"));
}

TEST_F(UIAnimTest, PopupWaitsForAnotherPopupStillComingIn) {
    auto* a = Panel("PopupA", NavigationType::Popup);
    auto* b = Panel("PopupB", NavigationType::Popup);
    auto* screen = Panel("Screen", NavigationType::Screen);
    RunFrames(1);
    a->Show();
    b->Show();
    // A refusal logs the panel's name, the call and the status that the panel had at that moment.
    EXPECT_TRUE(log.Contains("PopupB Show IsHide"));
    EXPECT_EQ(b->status(), UIAnimStatus::IsHide);
    EXPECT_FALSE(b->gameObject().activeSelf());
    screen->Show();
    EXPECT_EQ(screen->status(), UIAnimStatus::IsShowing) << "another kind does not wait";
    // Long enough for PopupA to arrive, after which nothing holds PopupB back.
    RunFor(0.3);
    b->Show();
    EXPECT_EQ(b->status(), UIAnimStatus::IsShowing);
}

TEST_F(UIAnimTest, ShowOnAShownPanelIsRefusedAndChangesNothing) {
    auto* p = Panel("Shop");
    RunFrames(1);
    int starts = 0;
    p->Show([&] { ++starts; });
    RunFor(0.3);
    // The refused call must drop its start action too, so the count stays at 1.
    p->Show([&] { ++starts; });
    EXPECT_TRUE(log.Contains("Shop Show IsShow"));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(p->status(), UIAnimStatus::IsShow);
}

TEST_F(UIAnimTest, HideOfAHiddenPanelRunsOnlyWhenForced) {
    auto* p = Panel("Hidden");
    RunFrames(1);
    int ran = 0;
    p->Hide([&] { ++ran; }, false);
    RunFor(0.3);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(p->status(), UIAnimStatus::IsHide);
    // Forcing plays the whole hide even from the hidden state, passing through IsHiding, so the
    // action runs as it would for a visible panel.
    p->Hide([&] { ++ran; }, true);
    EXPECT_EQ(p->status(), UIAnimStatus::IsHiding);
    RunFor(0.3);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(p->status(), UIAnimStatus::IsHide);
}

TEST_F(UIAnimTest, HooksRunInOrderAndTheHideActionRunsOnce) {
    auto* p = Panel("Hooks");
    RunFrames(1);
    std::vector<std::string> order;
    p->onShowStart.Add([&] { order.push_back("onShowStart"); });
    p->onShowCompleted.Add([&] { order.push_back("onShowCompleted"); });
    p->onHideCompleted.Add([&] { order.push_back("onHideCompleted"); });
    p->timeDelayIn = 0.1f;
    // The third action is kept until the next hide has completed and is then used up.
    p->Show([&] { order.push_back("start"); }, [&] { order.push_back("completed"); },
            [&] { order.push_back("once"); });
    EXPECT_TRUE(order.empty()) << "the start hooks wait for the delay";
    RunFor(0.5);
    // At the end of a hide the kept action comes first, then the hook, then the action given to
    // Hide.
    p->Hide([&] { order.push_back("hidden"); });
    RunFor(0.3);
    // The second round passes no actions, so just the three hooks add entries: 7 from the first
    // round and 3 from this one.
    p->Show();
    RunFor(0.5);
    p->Hide();
    RunFor(0.3);
    EXPECT_EQ(order,
              (std::vector<std::string>{"start", "onShowStart", "completed", "onShowCompleted",
                                        "once", "onHideCompleted", "hidden", "onShowStart",
                                        "onShowCompleted", "onHideCompleted"}));
}

TEST_F(UIAnimTest, ChildrenPlayWithTheirParent) {
    auto* parent = Panel("Parent");
    auto* follower = Panel("Follower", NavigationType::None, &parent->transform());
    auto* loner = Panel("Loner", NavigationType::None, &parent->transform());
    loner->playWithParent = false;
    RunFrames(1);
    parent->Show();
    // The parent is still sliding at 0.1 s. By 0.3 s it has arrived and the follower has started,
    // and the follower needs a further slide of its own to finish.
    RunFor(0.1);
    EXPECT_EQ(follower->status(), UIAnimStatus::IsHide) << "children show after the parent";
    RunFor(0.2);
    EXPECT_EQ(follower->status(), UIAnimStatus::IsShowing);
    EXPECT_EQ(loner->status(), UIAnimStatus::IsHide);
    RunFor(0.3);
    EXPECT_EQ(follower->status(), UIAnimStatus::IsShow);
    parent->Hide();
    EXPECT_EQ(follower->status(), UIAnimStatus::IsHiding) << "children leave with the parent";
    RunFor(0.3);
    EXPECT_FALSE(follower->gameObject().activeSelf());
}

TEST_F(UIAnimTest, FadingPanelsRunInRealTimeWhileThePauseHoldsTheGame) {
    UIAnim* p = nullptr;
    {
        // Built by hand because Panel closes its scope before it returns, while the fade has to be
        // chosen inside the scope for the transparency group to exist right after it.
        Engine::BuildScope scope;
        auto* go = GameObject::Create("Fader", rootTf);
        go->AddComponent<RectTransform>();
        p = go->AddComponent<UIAnim>();
        p->animationIn = AnimType::FadeIn;
        p->positionStart = MovePosition::ParentPosition;
    }
    ASSERT_TRUE(p->canvasGroup) << "a fading panel gets a transparency group";
    RunFrames(1);
    // With the scale at zero, game time stands still, so the fade can finish only if it counts
    // real time.
    Time::timeScale(0);
    p->Show();
    EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 0.0f);
    RunFor(0.3);
    EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 1.0f);
    EXPECT_EQ(p->status(), UIAnimStatus::IsShow);
    p->Hide();
    RunFor(0.2);
    // The scale is global, so it is put back once the fade out has had its time.
    Time::timeScale(1);
    EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 0.0f);
    EXPECT_FALSE(p->gameObject().activeSelf());
}

TEST_F(UIAnimTest, PanelShownBeforeItsFirstFrameStaysUp) {
    auto* p = Panel("Early");
    // No frame has run yet. The first frame switches off a panel that was not shown, and it must
    // leave this one alone.
    p->Show();
    RunFor(0.3);
    EXPECT_TRUE(p->gameObject().activeSelf());
    EXPECT_EQ(p->status(), UIAnimStatus::IsShow);
}

}  // namespace
}  // namespace wy
