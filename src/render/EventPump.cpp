/*
 * Drains SDL's event queue through Dispatch, which serves the listeners first and then the quit
 * handling.
 */
#include "render/EventPump.h"

#include <SDL.h>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace wy::render {

void EventPump::Dispatch(const SDL_Event& event) {
    listeners_.Invoke(event);
    // Further quit events, or one arriving while no engine runs, reach the listeners but ask for
    // nothing more.
    if (event.type == SDL_QUIT && Engine::IsRunning() && !Engine::QuitRequested()) {
        Log::Info("[Window] closed: quitting");
        Engine::Quit();
    }
}

int EventPump::Poll() {
    SDL_Event event;
    int n = 0;
    while (SDL_PollEvent(&event)) {
        ++n;
        Dispatch(event);
    }
    return n;
}

}  // namespace wy::render
