#pragma once
// Lays the interface out for a screen: each root canvas gets its scale from its scaler, and
// every rectangle under it its box from the parent's box, its anchors, pivot, size, position
// and scale, with layout groups and size fitters placing and sizing their children first.
// Boxes are in canvas units from the canvas's bottom left; ScreenRect turns them into pixels
// from the screen's top left.

#include <vector>

#include "platform/UI.h"

namespace wy {

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vector2 Centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

namespace UILayout {

// The scale of a canvas on a screen of `screen` pixels (1 without a scaler).
float ScaleFactor(const CanvasScaler* scaler, Vector2 screen);

// The box of `rect` inside its parent's box `parent` (both unscaled), from its anchors,
// pivot, size and position.
RectTransform::Box Place(const RectTransform& rect, const RectTransform::Box& parent);

// The unscaled box of `rect` now, placed from its root canvas down (for code that needs a
// size between layout passes).
RectTransform::Box BoxOf(const RectTransform& rect);

// Lays out every root canvas (screen-space ones; world-space canvases are left alone) for a
// screen of `screen` pixels. Inactive branches are laid out too when `includeInactive`.
void Update(Vector2 screen, bool includeInactive = false);
void LayoutCanvas(Canvas& canvas, Vector2 screen, bool includeInactive = false);

// Lays out `rect`'s branch again inside its parent's last box (after a change of texts or
// sizes), children groups and fitters first.
void Refresh(RectTransform& rect);

// The outermost canvas above `rect` (itself included), or null.
Canvas* RootCanvas(const Transform& t);
// Pixels of `rect`'s last box, from the screen's top left.
PixelRect ScreenRect(const RectTransform& rect);
// The canvas point (canvas units, bottom left origin) under a screen pixel of `canvas`.
Vector2 ScreenToCanvas(const Canvas& canvas, Vector2 pixel);
// Scale and screen of a root canvas's last layout.
float CanvasScale(const Canvas& canvas);
Vector2 CanvasScreen(const Canvas& canvas);

// Root screen-space canvases in drawing order (sorting order, then creation order).
std::vector<Canvas*> RootCanvases();

}  // namespace UILayout
}  // namespace wy
