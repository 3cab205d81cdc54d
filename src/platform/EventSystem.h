#pragma once
// Pointers (the mouse and each finger) on the interface. A press goes to the topmost raycast
// target under it: canvases by sorting order, then later siblings over earlier ones; canvas
// groups that do not block raycasts let it through, masks clip it. The control above the hit
// (button, toggle, slider) takes the press and shows its pressed look; a release over the same
// control clicks it, as on a phone. A press that moves past the drag threshold inside a scroll
// view drags the view instead (and clicks nothing); releasing it flings the view with inertia.
// Positions are pixels from the window's top left, read against the last layout pass.

#include "platform/ClassState.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/UI.h"

namespace wy {

class EventSystem {
  public:
    static constexpr int kMouse = 0;

    static void PointerDown(int pointer, Vector2 pixel);
    static void PointerMove(int pointer, Vector2 pixel);
    static void PointerUp(int pointer, Vector2 pixel);
    // Wheel steps (up and right positive) over the scroll view under `pixel`.
    static void Wheel(Vector2 pixel, Vector2 steps);
    // Lets go of every pointer without clicking (focus lost, a scene change).
    static void CancelAll();

    // The phone's back button: presses the topmost back target that a finger could reach
    // (shown, interactable and not covered). False when there is none.
    static bool Back();

    // The topmost raycast target under `pixel`, or null.
    static Graphic* Raycast(Vector2 pixel);
    // Whether any pointer is down.
    static bool AnyPressed();

    // Movement, in pixels, before a press becomes a drag.
    static inline float dragThreshold = 12;
    // A fresh run: no pointer down.
    static const ClassState classState;
};

}  // namespace wy
