#include "render/EventPump.h"

#include <SDL.h>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace wy::render {

int EventPump::AddListener(Listener listener) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void EventPump::RemoveListener(int id) {
    std::erase_if(listeners_, [&](const Entry& e) { return e.id == id; });
}

void EventPump::Dispatch(const SDL_Event& event) {
    auto snapshot = listeners_;  // a listener may add or remove listeners
    for (auto& e : snapshot) e.listener(event);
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
