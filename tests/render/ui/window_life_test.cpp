// The window's life as the game hears it: focus lost, minimised or hidden pauses the application
// once, and nothing stays held meanwhile; focus back or restored resumes it once.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Input.h"
#include "render/ui/UiInput.h"
#include "testkit/Harness.h"

namespace wy::render::ui {
namespace {

class Listener : public Component {
  public:
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

SDL_Event Key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = s;
    return e;
}

class WindowLifeTest : public test::Harness {};

TEST_F(WindowLifeTest, LosingTheWindowPausesOnceAndGettingItBackResumesOnce) {
    auto* listener = GameObject::Create("Listener")->AddComponent<Listener>();
    std::vector<bool> events;
    const Connection c =
        Engine::OnApplicationPauseEvent().Add([&](bool p) { events.push_back(p); });
    UiInput input(nullptr);

    // Every way of losing the window pauses and lets go of a held key; a second loss while
    // paused says nothing more.
    for (const auto lost :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        input.Handle(Key(SDL_SCANCODE_UP, true));
        RunFrames(1);
        ASSERT_TRUE(Input::GetKey(KeyCode::UpArrow)) << lost;
        listener->heard.clear();
        events.clear();
        input.Handle(WindowEvent(lost));
        input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        EXPECT_TRUE(input.paused()) << lost;
        EXPECT_EQ(listener->heard, std::vector<bool>{true}) << lost;
        EXPECT_EQ(events, std::vector<bool>{true}) << lost;
        RunFrames(1);
        EXPECT_FALSE(Input::GetKey(KeyCode::UpArrow)) << "a key stayed held while away";

        const auto back = lost == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                             : SDL_WINDOWEVENT_RESTORED;
        input.Handle(WindowEvent(back));
        input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        EXPECT_FALSE(input.paused()) << lost;
        EXPECT_EQ(listener->heard, (std::vector<bool>{true, false})) << lost;
        EXPECT_EQ(events, (std::vector<bool>{true, false})) << lost;
    }
}

}  // namespace
}  // namespace wy::render::ui
