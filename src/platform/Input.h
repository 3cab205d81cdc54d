#pragma once
// What the player's keys and game pads hold, as the game reads it each frame. The windowed
// front end feeds it (BeginFrame, then the frame's events, then the engine step); headless runs
// feed nothing, so every key reads as up. Pads are combined: any connected pad's button
// counts, and the strongest deflection of an axis wins.

#include <string_view>

#include "platform/ClassState.h"

namespace wy {

enum class KeyCode : int {
    None = 0,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// Buttons by position, as on the common pad layout (South is the bottom face button).
enum class PadButton : int {
    South = 0,
    East,
    West,
    North,
    Back,
    Start,
    Guide,
    LeftShoulder,
    RightShoulder,
    LeftStick,
    RightStick,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

// Sticks from -1 to 1 (right and down positive, as pads report them); triggers 0 to 1.
enum class PadAxis : int { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

std::string_view Name(KeyCode k);

class Input {
  public:
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKeyDown();

    static bool GetButton(PadButton b);
    static bool GetButtonDown(PadButton b);
    // With a dead zone: small deflections read as 0.
    static float GetAxis(PadAxis a);
    static int padCount();
    // True while no key is held and no pad is connected: every key, button and axis reads as
    // released (what a headless run and a phone without a keyboard see every frame).
    static bool NothingHeld();

    // ---- the host's side ----
    // Forgets the previous frame's presses and releases (the held state stays).
    static void BeginFrame();
    static void SetKey(KeyCode k, bool down);
    static void PadConnected(int id);
    static void PadDisconnected(int id);
    static void SetPadButton(int id, PadButton b, bool down);
    static void SetPadAxis(int id, PadAxis a, float value);
    // Every key and pad button let go (focus lost); the pads stay connected.
    static void ReleaseAll();
    // A fresh run: everything released, no pads.
    static const ClassState classState;

    static constexpr float kDeadZone = 0.2f;
};

}  // namespace wy
