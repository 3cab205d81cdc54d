#pragma once
// A booted game with the menu scene loaded on a fresh data directory; rewarded videos and
// interstitials are answered by the test.

#include <string>
#include <vector>

#include "core/GarvoData.h"
#include "game/scenes/MainMenuBuilder.h"
#include "platform/UI.h"
#include "testkit/Harness.h"

namespace wy::test {

class MenuTest : public Harness {
  protected:
    class AnsweredAds;
    void SetUp() override;
    void TearDown() override;
    // Boots the runtime's long-lived objects (as the app does) and loads "MainMenu".
    void Boot();
    // Ends the run and starts a new process on the same data directory.
    void Restart();
    void LoadMenu();
    // Presses a button the way a finger would; fails the test when it cannot be pressed.
    void Press(Button* b);
    void Press(const Ref<Button>& b) { Press(b.get()); }
    bool Shown(const GameObject* go) const { return go && go->activeInHierarchy(); }
    bool Shown(const Ref<GameObject>& go) const { return Shown(go.get()); }
    template <typename C>
    bool Shown(const Ref<C>& c) const {
        return c && c->gameObject().activeInHierarchy();
    }
    std::string TextOf(const Ref<Text>& t) const { return t ? t->text : "<none>"; }

    MenuUI ui;
    GarvoData* garvo = nullptr;
    bool videoSucceeds = true;
    std::vector<std::string> videos;         // rewarded-video placements asked for
    std::vector<std::string> interstitials;  // interstitial placements asked for
    int gameSceneLoads = 0;
    std::vector<std::string> sessionCalls;  // the level session's scene changes asked for
};

}  // namespace wy::test
