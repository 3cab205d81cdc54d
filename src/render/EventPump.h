#pragma once
// The one place where window-system events are read. Poll() runs once per frame, before the
// engine steps: it takes every pending SDL event and hands it to each listener in the order
// they were added (the input layer translates keys, pointer, touch and gamepads; the window's
// life — focus, minimise, resize — is handled there too). A listener stays for as long as the
// connection AddListener returns holds it. A quit request (the window closed)
// is handled here after the listeners have seen it: Engine::Quit, which runs OnApplicationQuit
// everywhere (preferences and the save are written by their quit handlers), and the run loop
// stops at the end of the frame.

#include <SDL_events.h>

#include <functional>

#include "platform/Event.h"

namespace wy::render {

class EventPump {
  public:
    using Listener = std::function<void(const SDL_Event&)>;
    Connection AddListener(Listener listener) { return listeners_.Add(std::move(listener)); }
    // Reads and dispatches every pending event; returns how many there were.
    int Poll();
    // Hands one event to the listeners and the quit handling, as Poll does for each event.
    void Dispatch(const SDL_Event& event);

  private:
    Event<const SDL_Event&> listeners_;
};

}  // namespace wy::render
