#pragma once
// UI elements as plain state. Tests and the bot press buttons and read texts; the windowed
// renderer draws the same state.

#include <functional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

namespace wy {

class Canvas final : public Component {
  public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
    // Written by the layout pass: the scale and the screen (pixels) of the last layout.
    float layoutScale = 1;
    Vector2 layoutScreen;
};

// Scales a canvas so that screens authored for `referenceResolution` fit any screen: the scale
// blends, in log space, between matching the width (0) and matching the height (1); Expand
// takes the smaller of the two, so the canvas is at least the reference size both ways (the
// screens stay whole in portrait and in landscape).
class CanvasScaler final : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // ConstantPixelSize only
};

// Layout box of a UI element, in the parent's space.
class RectTransform final : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    // The rectangle of the last layout pass, in canvas units from the canvas's bottom left.
    struct Box {
        float x = 0, y = 0, w = 0, h = 0;
        bool Contains(Vector2 p) const {
            return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
        }
    };
    Box laidOut;
    // Size of the rectangle given the parent's size (the canvas is the reference resolution).
    Vector2 RectSize(Vector2 parentSize) const {
        return {(anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x,
                (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y};
    }
};

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;
};

class Image : public Graphic {
  public:
    // Sliced keeps the sprite's border at its size and stretches the middle (nine-slice).
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    std::string sprite;  // sprite name under assets/Sprites
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right,
    // 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    bool preserveAspect = false;
    void FillAmount(float v) { fillAmount = Clamp01(v); }
};

class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 32;
    enum class Align { Left, Center, Right };
    enum class VerticalAlign { Top, Middle, Bottom };
    Align alignment = Align::Center;
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    bool bold = false;
    bool wrap = true;
    // Shrinks the font, down to minFontSize, until the text fits its box.
    bool bestFit = false;
    int minFontSize = 12;
    // <b>, <color=#rrggbb> and <size=n> tags.
    bool richText = false;

    // Shows the string-table entry `key` in the current language, with {0}, {1}... filled
    // from `args`; it follows later language changes until the text is written otherwise.
    void SetKey(std::string key, std::vector<std::string> args = {});
    const std::string& key() const { return key_; }
    // Looks the key up again (after a language change); a text written since is left alone.
    void Relocalize();

    // The size the text needs on one line per paragraph, in canvas units: measured with the
    // real fonts where a renderer installs `measure`, estimated from the font size otherwise.
    Vector2 PreferredSize() const;
    static inline std::function<Vector2(const Text&)> measure;

  private:
    std::string key_;
    std::vector<std::string> args_;
    std::string resolved_;
};

class Selectable : public Component {
  public:
    // Tints of the target graphic in each state (multiplied with its colour when drawn).
    struct ColorBlock {
        Color normalColor = Color::white();
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color disabledColor{0.6f, 0.6f, 0.6f, 0.55f};
    };
    bool interactable = true;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // its own graphic when not set
    // True when a finger could press it: active, enabled, interactable, and no enclosing
    // canvas group blocks it.
    bool IsInteractable() const;
    // Held down by a pointer right now (set by the event system).
    bool isPressed() const { return pressed_; }
    void SetPressed(bool v) { pressed_ = v; }
    // The tint the target graphic is drawn with now.
    Color CurrentTint() const;

  private:
    bool pressed_ = false;
};

class Button : public Selectable {
  public:
    Event<> onClick;
    // Presses the button the way a finger would: only when active and interactable.
    bool Click();
};

class Toggle : public Selectable {
  public:
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void isOn(bool v) {
        if (v == isOn_) return;
        isOn_ = v;
        onValueChanged.Invoke(v);
    }
    void SetIsOnWithoutNotify(bool v) { isOn_ = v; }
    bool Click();
    Ref<Graphic> graphic;  // the check mark, drawn while on

  private:
    bool isOn_ = false;
};

class Slider : public Selectable {
  public:
    Event<float> onValueChanged;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value() const { return value_; }
    void value(float v);
    void SetValueWithoutNotify(float v);
    // Drags the handle the way a finger would.
    bool Drag(float v);
    // The value as a share of the range, 0 .. 1.
    float normalizedValue() const;
    // The fill grows from the left to the value and the handle sits at the value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    void UpdateVisuals();

  private:
    float Clamp(float v) const;
    float value_ = 0;
};

// A scroll view: the content moves under the viewport by drag, with inertia after the
// release, and by the wheel; it stays within the content's bounds.
class ScrollRect : public Component {
  public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // its own rectangle when not set
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 40;     // canvas units per wheel step
    Vector2 normalizedPosition{0, 1};
    Vector2 velocity;
    // Raised with the content's offset whenever it moves.
    Event<Vector2> onValueChanged;

    bool dragging() const { return dragging_; }
    void BeginDrag();
    // Moves the content by `delta` canvas units (clamped to the bounds).
    void Drag(Vector2 delta, float deltaTime);
    void EndDrag();
    void Scroll(Vector2 wheelSteps);
    // Moves the content to `offset` (anchored position), within the bounds.
    void SetContentOffset(Vector2 offset);
    void LateUpdate() override;

  private:
    Vector2 Clamp(Vector2 offset) const;
    bool dragging_ = false;
};

// Clips the drawing of its descendants to its rectangle (scroll views).
class RectMask2D : public Component {};

// Marks the button that the phone's back button (Escape, a pad's back) presses while it is the
// topmost one shown.
class BackButtonTarget : public Component {};

// Places its active children in a row, a column or a grid (left to right, then top to
// bottom), centred in its rectangle less the padding.
class LayoutGroup : public Component {
  public:
    enum class Axis { Horizontal, Vertical, Grid };
    Axis axis = Axis::Vertical;
    float spacing = 0;
    Vector2 cellSize{100, 100};  // grid cells
    float padding = 0;
    // Where the children's block sits when it is smaller than the group: 0 start, 0.5 centre.
    float childAlignment = 0.5f;
    // Places the children (their anchors, positions and, in a grid, sizes) in the group's
    // current box; the layout pass does this before it lays the children out.
    void SetLayoutHorizontal();
    void SetLayoutVertical();
    // Places the children in a box of `size` (both axes).
    void Arrange(Vector2 size);
    // The size the children need: their block plus the padding, with the grid wrapped at
    // `width`.
    Vector2 PreferredSize(float width) const;
};

// Sizes its rectangle to its content: its layout group's children, or its own text.
class ContentSizeFitter : public Component {
  public:
    bool fitHorizontal = false;
    bool fitVertical = true;
    // Recomputes the size now, from the children's sizes and the group's spacing and padding.
    void SetLayoutNow();
};

// Keeps a rectangle at an aspect ratio: one side follows the other.
class AspectRatioFitter : public Component {
  public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;
};

}  // namespace wy
