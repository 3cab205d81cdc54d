#pragma once
// UI elements as plain state. Tests and the bot press buttons and read texts; the windowed
// renderer draws the same state.

#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

namespace wy {

class Canvas : public Component {
  public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
};

// Layout box of a UI element, in the parent's space.
class RectTransform : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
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
    enum class Type { Simple, Sliced, Filled };
    std::string sprite;  // sprite name under assets/Sprites
    Type type = Type::Simple;
    float fillAmount = 1;
    void FillAmount(float v) { fillAmount = Clamp01(v); }
};

class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 32;
    enum class Align { Left, Center, Right };
    Align alignment = Align::Center;
};

class Selectable : public Component {
  public:
    bool interactable = true;
    // True when a finger could press it: active, enabled, interactable, and no enclosing
    // canvas group blocks it.
    bool IsInteractable() const;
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

  private:
    float Clamp(float v) const;
    float value_ = 0;
};

class ScrollRect : public Component {
  public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    Vector2 normalizedPosition{0, 1};
};

class LayoutGroup : public Component {
  public:
    enum class Axis { Horizontal, Vertical, Grid };
    Axis axis = Axis::Vertical;
    float spacing = 0;
    Vector2 cellSize{100, 100};
};

class ContentSizeFitter : public Component {
  public:
    bool fitHorizontal = false;
    bool fitVertical = true;
};

}  // namespace wy
