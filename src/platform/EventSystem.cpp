/*
 * Turns pointer events into presses, clicks, slider moves and scroll drags on the interface.
 * PointerDown hit-tests the graphics in reverse drawing order and stores what it found under the
 * pointer's id in one shared map; PointerMove and PointerUp look that record up and do nothing for
 * an id without one. A slider keeps its pointer until release, otherwise a scroll view can take
 * the press over once it has moved far enough, and what remains may become a click. Hit tests read
 * rectangles stored by layout, so a layout pass has to come first.
 */
#include "platform/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/Time.h"
#include "platform/UILayout.h"

namespace wy {

namespace {

struct Pointer {
    Ref<Selectable> pressed;  // the control the press went to
    Ref<ScrollRect> scroll;   // the scroll view around it
    Ref<Slider> slider;       // a slider being dragged
    Vector2 start, last;
    double lastTime = 0;
    bool dragging = false;
    // Set only when an interactable control takes the press. A scroll drag clears it for good, so
    // coming back to the control cannot click it.
    bool eligibleForClick = false;
};

std::map<int, Pointer>& Pointers() {
    static std::map<int, Pointer> p;
    return p;
}

void Collect(Transform& t, std::vector<Graphic*>& out) {
    GameObject& go = t.gameObject();
    // An inactive object hides its whole subtree, so the children are not visited either.
    if (!go.activeSelf()) return;
    for (auto* g : go.GetComponents<Graphic>())
        if (g->enabled()) out.push_back(g);
    // A parent is listed before its children, so a graphic found later is drawn over one found
    // earlier.
    for (auto* c : t.children()) Collect(*c, out);
}

// Every graphic on screen, in drawing order.
std::vector<Graphic*> DrawOrder() {
    std::vector<Graphic*> out;
    for (auto* canvas : UILayout::RootCanvases()) Collect(canvas->transform(), out);
    return out;
}

bool Hits(const Graphic& g, Vector2 pixel) {
    if (!g.raycastTarget) return false;
    auto* rt = g.GetComponent<RectTransform>();
    const Canvas* canvas = UILayout::RootCanvas(g.transform());
    if (!rt || !canvas) return false;
    const Vector2 p = UILayout::ScreenToCanvas(*canvas, pixel);
    if (!rt->laidOut.Contains(p)) return false;
    // The walk starts at the graphic itself. One group that does not block raycasts is enough to
    // refuse the hit, and the point must lie inside each mask on the way up, so an item scrolled
    // out of its view cannot be pressed.
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (auto* group = go.GetComponent<CanvasGroup>(); group && !group->blocksRaycasts)
            return false;
        if (go.GetComponent<RectMask2D>())
            if (auto* m = go.GetComponent<RectTransform>(); m && !m->laidOut.Contains(p))
                return false;
    }
    return true;
}

template <typename T>
T* Above(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        for (auto* c : t->gameObject().GetComponents<T>())
            if (c->enabled()) return c;
    return nullptr;
}

bool IsWithin(const GameObject* inner, const GameObject* outer) {
    // An object counts as within itself, so a hit on a button's own graphic passes as well as one
    // on its label.
    for (const Transform* t = inner ? &inner->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == outer) return true;
    return false;
}

float ScaleOf(const Component& c) {
    const Canvas* canvas = UILayout::RootCanvas(c.transform());
    return canvas ? UILayout::CanvasScale(*canvas) : 1;
}

void SlideTo(Slider& s, Vector2 pixel) {
    auto* rt = s.GetComponent<RectTransform>();
    const Canvas* canvas = UILayout::RootCanvas(s.transform());
    // A slider without width would divide by zero below.
    if (!rt || !canvas || rt->laidOut.w <= 0) return;
    const Vector2 p = UILayout::ScreenToCanvas(*canvas, pixel);
    // With a rectangle at x 100 and 200 wide, a pointer at 150 gives t = 0.25, which on a range of
    // 0 to 10 is 2.5. Past either end the value stays at that end.
    const float t = Clamp01((p.x - rt->laidOut.x) / rt->laidOut.w);
    s.Drag(s.minValue + t * (s.maxValue - s.minValue));
}

}  // namespace

Graphic* EventSystem::Raycast(Vector2 pixel) {
    auto all = DrawOrder();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (Hits(**it, pixel)) return *it;
    return nullptr;
}

bool EventSystem::AnyPressed() {
    return !Pointers().empty();
}

void EventSystem::PointerDown(int id, Vector2 pixel) {
    // The record is created even when nothing is hit, so AnyPressed also reports a press on empty
    // screen.
    auto& p = Pointers()[id];
    p = Pointer{};
    p.start = p.last = pixel;
    p.lastTime = Time::realtimeSinceStartup();
    Graphic* hit = Raycast(pixel);
    if (!hit) return;
    GameObject* go = &hit->gameObject();
    if (auto* sel = Above<Selectable>(go); sel && sel->IsInteractable()) {
        p.pressed = sel;
        sel->SetPressed(true);
        p.eligibleForClick = true;
        if (auto* slider = dynamic_cast<Slider*>(sel)) {
            p.slider = slider;
            SlideTo(*slider, pixel);
            // Returning here leaves p.scroll unset, so dragging a slider inside a scroll view
            // never moves the view.
            return;
        }
    }
    if (auto* scroll = Above<ScrollRect>(go)) p.scroll = scroll;
}

void EventSystem::PointerMove(int id, Vector2 pixel) {
    auto it = Pointers().find(id);
    if (it == Pointers().end()) return;
    Pointer& p = it->second;
    const double now = Time::realtimeSinceStartup();
    const Vector2 delta = pixel - p.last;
    // Two events with the same timestamp still give a positive time step.
    const float dt = static_cast<float>(std::max(now - p.lastTime, 1.0 / 240));
    p.last = pixel;
    p.lastTime = now;
    if (auto* slider = p.slider.get()) {
        SlideTo(*slider, pixel);
        return;
    }
    if (auto* scroll = p.scroll.get()) {
        if (!p.dragging) {
            const Vector2 moved = pixel - p.start;
            // With a threshold of 12, a move of (6, 8) has length 10 and is still a press; (9, 12)
            // has length 15 and starts the drag.
            if (std::hypot(moved.x, moved.y) < dragThreshold) return;
            p.dragging = true;
            p.eligibleForClick = false;
            if (auto* sel = p.pressed.get()) sel->SetPressed(false);
            scroll->BeginDrag();
            // The threshold's distance counts too, so the content stays under the finger.
            const float s = ScaleOf(*scroll);
            // Pixels grow downwards, so y is negated, and the scale turns them into canvas units:
            // at scale 2, (10, 20) becomes (5, -10).
            scroll->Drag({moved.x / s, -moved.y / s}, dt);
            return;
        }
        const float s = ScaleOf(*scroll);
        scroll->Drag({delta.x / s, -delta.y / s}, dt);
        return;
    }
    // The pressed look follows the finger in and out of the control.
    if (auto* sel = p.pressed.get()) {
        Graphic* hit = Raycast(pixel);
        sel->SetPressed(p.eligibleForClick && hit &&
                        IsWithin(&hit->gameObject(), &sel->gameObject()));
    }
}

void EventSystem::PointerUp(int id, Vector2 pixel) {
    auto it = Pointers().find(id);
    if (it == Pointers().end()) return;
    Pointer p = it->second;
    // The record is gone before Click runs, so a handler that calls CancelAll or AnyPressed no
    // longer finds this pointer.
    Pointers().erase(it);
    if (auto* sel = p.pressed.get()) sel->SetPressed(false);
    if (p.slider) return;
    if (p.dragging) {
        if (auto* scroll = p.scroll.get()) scroll->EndDrag();
        return;
    }
    auto* sel = p.pressed.get();
    if (!sel || !p.eligibleForClick) return;
    // Tested afresh at the release point: a graphic that has come to cover the control since the
    // press stops the click.
    Graphic* hit = Raycast(pixel);
    if (!hit || !IsWithin(&hit->gameObject(), &sel->gameObject())) return;
    if (auto* b = dynamic_cast<Button*>(sel)) {
        b->Click();
    } else if (auto* t = dynamic_cast<Toggle*>(sel)) {
        t->Click();
    }
}

void EventSystem::Wheel(Vector2 pixel, Vector2 steps) {
    Graphic* hit = Raycast(pixel);
    if (!hit) return;
    if (auto* scroll = Above<ScrollRect>(&hit->gameObject())) scroll->Scroll(steps);
}

void EventSystem::CancelAll() {
    for (auto& [id, p] : Pointers()) {
        if (auto* sel = p.pressed.get()) sel->SetPressed(false);
        if (auto* scroll = p.scroll.get(); scroll && p.dragging) scroll->EndDrag();
    }
    Pointers().clear();
}

const ClassState EventSystem::classState([] {
    // Unlike CancelAll, this calls nothing on the recorded controls; it only forgets them.
    Pointers().clear();
    dragThreshold = 12;
});

bool EventSystem::Back() {
    // The last in drawing order is the topmost.
    Button* best = nullptr;
    // A button with several graphics is tested once for each, which does no harm, as a later
    // success merely overwrites best.
    for (auto* g : DrawOrder()) {
        auto* b = Above<Button>(&g->gameObject());
        if (!b || !b->GetComponent<BackButtonTarget>() || !b->IsInteractable()) continue;
        auto* rt = b->GetComponent<RectTransform>();
        if (!rt) continue;
        // Reachable: a finger at its centre would land on it.
        Graphic* top = Raycast(UILayout::ScreenRect(*rt).Centre());
        if (top && IsWithin(&top->gameObject(), &b->gameObject())) best = b;
    }
    return best && best->Click();
}

}  // namespace wy
