/*
 * Computes where each rectangle of a canvas lies. LayoutCanvas fixes the scale and the root box,
 * then LayOut descends from parent to child, with Place turning anchors into a box and Frame
 * carrying the scales gathered on the way. The results stay on the components: laidOut on each
 * rectangle, layoutScale and layoutScreen on the canvas. ScreenRect and ScreenToCanvas read those
 * stored values, so they reflect the last layout pass, while BoxOf works a box out afresh.
 */
#include "platform/UILayout.h"

#include <algorithm>
#include <cmath>

#include "platform/Screen.h"

namespace wy::UILayout {

using Box = RectTransform::Box;

namespace {

// Maps a point of a branch's unscaled frame to canvas units: the scales of the rectangles
// above it, each about its own pivot.
struct Frame {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    // This frame after a scale of `s` about `pivot` (a point of this frame).
    Frame Scaled(Vector2 pivot, Vector3 s) const {
        // The shift keeps the pivot where it was. Scaling by 2 about x = 50 from the identity
        // gives tx = 50 - 100 = -50, so 50 maps to 50 and 60 maps to 70.
        Frame f = *this;
        f.sx = sx * s.x;
        f.sy = sy * s.y;
        f.tx = tx + sx * (pivot.x - pivot.x * s.x);
        f.ty = ty + sy * (pivot.y - pivot.y * s.y);
        return f;
    }
};

Vector2 PivotPoint(const RectTransform& rt, const Box& b) {
    return {b.x + rt.pivot.x * b.w, b.y + rt.pivot.y * b.h};
}

// Boxes are passed down unscaled and scales travel separately in the frame, so a scaled parent
// does not change the sizes its children's anchors are resolved against. An object without a
// RectTransform hands its parent's box, pivot and frame straight on.
void LayOut(Transform& t, const Box& parentBox, Vector2 parentPivot, const Frame& frame,
            bool includeInactive) {
    GameObject& go = t.gameObject();
    // A skipped branch keeps the boxes of its last layout.
    if (!includeInactive && !go.activeSelf()) return;
    Box box = parentBox;
    Vector2 pivot = parentPivot;
    Frame inner = frame;
    if (auto* rt = go.GetComponent<RectTransform>()) {  // a final class: found by its type
        // The fitter runs before Place, which reads the size.
        if (auto* fitter = go.GetComponent<ContentSizeFitter>()) fitter->SetLayoutNow();
        box = Place(*rt, parentBox);
        pivot = PivotPoint(*rt, box);
        const Vector3 lp = t.localPosition();
        // The local position is measured from pivot to pivot; z is left as it was.
        t.localPosition({pivot.x - parentPivot.x, pivot.y - parentPivot.y, lp.z});
        inner = frame.Scaled(pivot, t.localScale());
        // With x = 100, width 200, a centred pivot and scale 0.5, the pivot is at 200 and the
        // stored box starts at 150 with width 100.
        const Vector2 lo = inner.Apply({box.x, box.y});
        rt->laidOut = {lo.x, lo.y, box.w * inner.sx, box.h * inner.sy};
        // The group needs this box's final size and must run before the loop below places the
        // children.
        if (auto* group = go.GetComponent<LayoutGroup>()) group->Arrange({box.w, box.h});
    }
    for (auto* child : t.children()) LayOut(*child, box, pivot, inner, includeInactive);
}

}  // namespace

float ScaleFactor(const CanvasScaler* scaler, Vector2 screen) {
    if (!scaler) return 1;
    if (scaler->uiScaleMode == CanvasScaler::ScaleMode::ConstantPixelSize)
        return scaler->scaleFactor > 0 ? scaler->scaleFactor : 1;
    const Vector2 ref = scaler->referenceResolution;
    if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // The smaller ratio makes the whole reference area fit: a 1080x1920 reference on 1080x2400
    // gives min(1, 1.25) = 1.
    if (scaler->screenMatchMode == CanvasScaler::ScreenMatchMode::Expand)
        return std::min(screen.x / ref.x, screen.y / ref.y);
    // Blending the logarithms keeps the result symmetric: a screen twice as wide and half as
    // high as the reference scales by 1 at a match of 0.5.
    const float m = Clamp01(scaler->matchWidthOrHeight);
    const float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    // A match of 0 follows the width alone and 1 the height alone. Ratios of 4 and 1 at 0.5 have
    // logarithms 2 and 0, blended to 1, so the scale is 2.
    return std::exp2(lw + (lh - lw) * m);
}

// The size is added to the span between the anchors, so it is the full size when they coincide and
// a difference when they are apart. Anchors 0 and 1 in a parent 1000 wide, with size -40 and a
// centred pivot, give width 960 starting at x = 20.
Box Place(const RectTransform& rt, const Box& parent) {
    const float minX = parent.x + rt.anchorMin.x * parent.w;
    const float maxX = parent.x + rt.anchorMax.x * parent.w;
    const float minY = parent.y + rt.anchorMin.y * parent.h;
    const float maxY = parent.y + rt.anchorMax.y * parent.h;
    const float w = maxX - minX + rt.sizeDelta.x;
    const float h = maxY - minY + rt.sizeDelta.y;
    const float px = minX + (maxX - minX) * rt.pivot.x + rt.anchoredPosition.x;
    const float py = minY + (maxY - minY) * rt.pivot.y + rt.anchoredPosition.y;
    return {px - rt.pivot.x * w, py - rt.pivot.y * h, w, h};
}

void LayoutCanvas(Canvas& canvas, Vector2 screen, bool includeInactive) {
    const float scale = ScaleFactor(canvas.GetComponent<CanvasScaler>(), screen);
    canvas.layoutScale = scale;
    canvas.layoutScreen = screen;
    Transform& t = canvas.transform();
    // Dividing by the scale gives the screen in canvas units: 1080 pixels at scale 0.5 are 2160
    // units.
    const Box root{0, 0, screen.x / scale, screen.y / scale};
    auto* rt = canvas.GetComponent<RectTransform>();
    if (rt) {
        // A root canvas covers the screen.
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->anchoredPosition = {};
        rt->sizeDelta = {root.w, root.h};
        rt->laidOut = root;
        if (auto* group = canvas.GetComponent<LayoutGroup>()) group->Arrange({root.w, root.h});
    }
    const Vector2 pivot = rt ? PivotPoint(*rt, root) : Vector2{root.w * 0.5f, root.h * 0.5f};
    for (auto* child : t.children()) LayOut(*child, root, pivot, Frame{}, includeInactive);
}

// Recurses to the outermost rectangle and places each one on the way back. It neither reads
// laidOut nor runs groups or fitters, and it leaves scales out.
Box BoxOf(const RectTransform& rect) {
    const RectTransform* parent = nullptr;
    for (const Transform* p = rect.transform().parent(); p && !parent; p = p->parent())
        parent = p->gameObject().GetComponent<RectTransform>();
    if (parent) return Place(rect, BoxOf(*parent));
    // The outermost rectangle is the root: a canvas covers the screen it was last laid out for
    // (the device's screen before any layout); anything else keeps its size.
    if (auto* canvas = rect.GetComponent<Canvas>()) {
        const Vector2 screen = canvas->layoutScreen.x > 0 ? canvas->layoutScreen : Screen::size();
        const float scale = ScaleFactor(canvas->GetComponent<CanvasScaler>(), screen);
        return {0, 0, screen.x / scale, screen.y / scale};
    }
    return {0, 0, rect.sizeDelta.x, rect.sizeDelta.y};
}

Canvas* RootCanvas(const Transform& t) {
    // Overwritten at each canvas met on the way up, so the outermost one remains.
    Canvas* root = nullptr;
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

std::vector<Canvas*> RootCanvases() {
    std::vector<Canvas*> out;
    if (!Engine::IsRunning()) return out;  // none without a world (asking would start one)
    for (auto* c : FindObjectsOfType<Canvas>()) {
        if (!c->isActiveAndEnabled() || c->renderMode == Canvas::RenderMode::WorldSpace) continue;
        if (RootCanvas(c->transform()) == c) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Update(Vector2 screen, bool includeInactive) {
    if (includeInactive) {
        // Unlike RootCanvases, this takes disabled and inactive canvases as well.
        for (auto* c : FindObjectsOfType<Canvas>(true))
            if (c->renderMode != Canvas::RenderMode::WorldSpace && RootCanvas(c->transform()) == c)
                LayoutCanvas(*c, screen, true);
        return;
    }
    for (auto* c : RootCanvases()) LayoutCanvas(*c, screen, false);
}

// Runs the layout of the whole root canvas again, inactive branches included; a rectangle under no
// canvas is left untouched.
void Refresh(RectTransform& rect) {
    auto* canvas = RootCanvas(rect.transform());
    if (!canvas) return;
    Vector2 screen = canvas->layoutScreen;
    // Before any layout there is no screen to reuse, so the reference resolution stands in.
    // LayoutCanvas then stores it as the canvas's screen, which later conversions use until the
    // next pass.
    if (screen.x <= 0 || screen.y <= 0) {
        auto* scaler = canvas->GetComponent<CanvasScaler>();
        screen = scaler ? scaler->referenceResolution : Vector2{1080, 1920};
    }
    LayoutCanvas(*canvas, screen, true);
}

float CanvasScale(const Canvas& canvas) {
    return canvas.layoutScale > 0 ? canvas.layoutScale : 1;
}

Vector2 CanvasScreen(const Canvas& canvas) {
    return canvas.layoutScreen;
}

// Flips the y axis, so the box's top edge gives the pixel y. On a screen 1920 high at scale 2, a
// box with y = 100 and h = 50 gets y = 1920 - 300 = 1620 and height 100.
PixelRect ScreenRect(const RectTransform& rect) {
    const Canvas* canvas = RootCanvas(rect.transform());
    const float s = canvas ? CanvasScale(*canvas) : 1;
    const float screenH = canvas ? canvas->layoutScreen.y : 0;
    const Box& b = rect.laidOut;
    return {b.x * s, screenH - (b.y + b.h) * s, b.w * s, b.h * s};
}

// The inverse of ScreenRect's mapping: at that same scale and height, pixel y 1620 gives (1920 -
// 1620) / 2 = 150, the box's top edge.
Vector2 ScreenToCanvas(const Canvas& canvas, Vector2 pixel) {
    const float s = CanvasScale(canvas);
    return {pixel.x / s, (canvas.layoutScreen.y - pixel.y) / s};
}

}  // namespace wy::UILayout
