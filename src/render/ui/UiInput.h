#pragma once
// Turns the window's events into the game's input and the window's life into the
// application's: keys into Input (Escape is the phone's back button), the mouse and fingers into
// pointers on the interface, game pads (SDL's game controller API, plugged in or out at any
// time) into Input with the pad's back and East buttons as the back button, focus lost or
// minimised into OnApplicationPause(true) and back, and every change of the window's size into
// the screen metrics.

#include <SDL.h>

#include <functional>
#include <map>

#include "platform/Input.h"
#include "platform/Math.h"

namespace wy::render::ui {

class UiInput {
  public:
    explicit UiInput(SDL_Window* window);
    ~UiInput();
    UiInput(const UiInput&) = delete;
    UiInput& operator=(const UiInput&) = delete;

    void Handle(const SDL_Event& e);
    // Reads the window's size and density into the screen metrics.
    void UpdateScreen();
    // Called on every key press (after the key is taken), for tools that watch the interface.
    std::function<void(KeyCode)> onKeyPressed;
    bool paused() const { return paused_; }

  private:
    // A window position (logical pixels) in framebuffer pixels.
    Vector2 Pixel(float x, float y) const;
    void Pause(bool paused);
    SDL_Window* window_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    bool paused_ = false;
    float mouseX_ = 0, mouseY_ = 0;
};

KeyCode KeyFromScancode(SDL_Scancode s);

}  // namespace wy::render::ui
