// The event pump: listeners see every event in the order they were added, and closing the window
// quits the way the game quits.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "render/EventPump.h"
#include "testkit/Harness.h"

namespace wy::render {
namespace {

class EventPumpTest : public wy::test::Harness {};

SDL_Event Of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST_F(EventPumpTest, ListenersSeeEachEventInOrderUntilTheirConnectionGoes) {
    EventPump pump;
    std::vector<int> seen;
    Connection second;
    Connection first = pump.AddListener([&](const SDL_Event&) { seen.push_back(1); });
    second = pump.AddListener([&](const SDL_Event&) {
        seen.push_back(2);
        second.Disconnect();  // a listener may leave while it is called
    });
    Connection third = pump.AddListener([&](const SDL_Event&) { seen.push_back(3); });
    pump.Dispatch(Of(SDL_KEYDOWN));
    pump.Dispatch(Of(SDL_KEYUP));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 3}));
    seen.clear();
    first = Connection();  // dropping the connection ends the listening
    pump.Dispatch(Of(SDL_KEYUP));
    EXPECT_EQ(seen, (std::vector<int>{3}));
    EXPECT_FALSE(Engine::QuitRequested()) << "only a quit event quits";
}

TEST_F(EventPumpTest, ClosingTheWindowQuitsOnceAfterTheListenersHaveSeenIt) {
    EventPump pump;
    int quits = 0, seenBeforeQuit = 0;
    bool listenerSawQuit = false;
    auto onQuit = Engine::OnApplicationQuitEvent().Add([&] {
        ++quits;
        seenBeforeQuit += listenerSawQuit ? 1 : 0;
    });
    Connection listening =
        pump.AddListener([&](const SDL_Event& e) { listenerSawQuit |= e.type == SDL_QUIT; });
    pump.Dispatch(Of(SDL_QUIT));
    EXPECT_TRUE(Engine::QuitRequested());
    EXPECT_EQ(quits, 1) << "OnApplicationQuit runs: preferences and the save are written there";
    EXPECT_EQ(seenBeforeQuit, 1);
    EXPECT_TRUE(log.Contains("[Window] closed: quitting"));
    pump.Dispatch(Of(SDL_QUIT));  // a second close while quitting
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace wy::render
