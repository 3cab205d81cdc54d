// The shipped screens on the three screen shapes the game is laid out for: every control a
// player presses lies on the screen, in portrait and in landscape.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "game/menus/Garage.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/RewardCar.h"
#include "game/menus/SmallScreens.h"
#include "game/scenes/SplashBuilder.h"
#include "platform/SceneManager.h"
#include "platform/UILayout.h"

namespace wy::test {
namespace {

class ScreenLayoutTest : public MenuTest {
  protected:
    // Controls under `root` that leave the screen (list items, which scroll, excepted).
    std::vector<std::string> OffScreen(GameObject& root, Vector2 screen) {
        // Returns one text per misplaced control, with its name, position and size, so a failed
        // comparison with the empty list prints which control is wrong.
        std::vector<std::string> out;
        for (auto* s : root.GetComponentsInChildren<Selectable>(true)) {
            if (s->gameObject().GetComponentInParent<ScrollRect>()) continue;
            const PixelRect r = UILayout::ScreenRect(*s->GetComponent<RectTransform>());
            // Half a pixel absorbs rounding. On a 1080 wide screen a control at x 1000 with width
            // 80.4 ends at 1080.4 and passes, while width 81 ends at 1081 and is reported. An
            // empty rectangle is reported too: its position may be inside the screen, but nothing
            // of it can be pressed.
            const float slack = 0.5f;
            if (r.x < -slack || r.y < -slack || r.x + r.w > screen.x + slack ||
                r.y + r.h > screen.y + slack || r.w <= 0 || r.h <= 0)
                out.push_back(s->gameObject().name + " at " + std::to_string(r.x) + "," +
                              std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                              std::to_string(r.h));
        }
        return out;
    }
    void ExpectOnScreen(const std::vector<GameObject*>& screens) {
        for (Vector2 size : {Vector2{1080, 2340}, Vector2{720, 1280}, Vector2{1920, 1080}}) {
            // The layout is redone for the new size before anything is measured. Without this the
            // rectangles would still belong to the previous shape and be compared with the wrong
            // bounds.
            UILayout::Update(size, true);
            for (auto* s : screens) {
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(OffScreen(*s, size), std::vector<std::string>{})
                    << s->name << " on " << size.x << "x" << size.y;
            }
        }
    }
};

TEST_F(ScreenLayoutTest, TheShippedAssetsFitWhatTheScreensBind) {
    EXPECT_EQ(CheckScreenAssets(), std::nullopt);
}

TEST_F(ScreenLayoutTest, MenuControlsLieOnEveryScreenShape) {
    auto p = FindPersistentUI();
    ExpectOnScreen({&ui.garage->gameObject(), &ui.levels->gameObject(), &ui.settings->gameObject(),
                    &ui.language->gameObject(), &p.loading->gameObject(), &p.reward->gameObject()});
}

TEST_F(ScreenLayoutTest, LevelControlsLieOnEveryScreenShape) {
    // The HUD belongs to the level scene, so the scene is loaded and given two frames before the
    // object is looked up by name.
    ASSERT_TRUE(SceneManager::LoadSceneNow("GameScene"));
    RunFrames(2);
    auto* hud = GameObject::Find("HUD");
    ASSERT_NE(hud, nullptr);
    ExpectOnScreen({hud});
}

}  // namespace
}  // namespace wy::test
