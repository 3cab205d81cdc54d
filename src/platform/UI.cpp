/*
 * Behaviour behind the UI elements: pressing and sliding controls, localized text, scrolling with
 * inertia, and sizing and placing laid-out children. Clicks and slider drags pass an
 * interactability check before they change state or raise an event. Scroll movement from drags,
 * the wheel and the fling funnels into one setter that keeps the content within its bounds. Layout
 * sizes come from each child's sizeDelta, so sizing and placing must agree on the same arithmetic.
 */
#include "platform/UI.h"

#include <algorithm>
#include <cmath>

#include "platform/Localization.h"
#include "platform/Time.h"
#include "platform/UILayout.h"

namespace wy {

// The walk starts at the element's own transform, so a group on the same object counts too. One
// non-interactable group anywhere up the chain is enough to block it.
bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && !g->interactable)
            return false;
    return true;
}

// Disabled wins over pressed, so a control turned off while held down shows the disabled tint.
Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return colors.disabledColor;
    return pressed_ ? colors.pressedColor : colors.normalColor;
}

// The resolved string is kept beside the visible text so that Relocalize can later tell whether
// someone has overwritten it. An empty key clears the text and ends the link to the table.
void Text::SetKey(std::string key, std::vector<std::string> args) {
    key_ = std::move(key);
    args_ = std::move(args);
    text = resolved_ = key_.empty() ? std::string() : Localization::Format(key_, args_);
}

void Text::Relocalize() {
    if (key_.empty()) return;
    if (text != resolved_) {
        // Written since the key was set: it no longer shows the key.
        key_.clear();
        args_.clear();
        return;
    }
    text = resolved_ = Localization::Format(key_, args_);
}

Vector2 Text::PreferredSize() const {
    if (measure) return measure(*this);
    // Without fonts: a typical glyph is a little over half the font size wide.
    float widest = 0, line = 0;
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if ((c & 0xC0) != 0x80) {  // one per character, not per byte
            // With font size 32 a character adds 17.6, so "Hi\nyou" measures 52.8 wide (three
            // characters) and 76.8 high (two lines of 38.4).
            line += fontSize * 0.55f;
        }
    }
    return {std::max(widest, line), lines * fontSize * 1.2f};
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

bool Toggle::Click() {
    if (!IsInteractable()) return false;
    // Goes through the notifying setter; the value is flipped, so listeners are called on each
    // accepted click.
    isOn(!isOn_);
    return true;
}

float Slider::Clamp(float v) const {
    // Sorting the two ends lets a range run backwards; std::clamp requires its low bound not to
    // exceed its high one.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::value(float v) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    // The visuals are updated before the event, so listeners already see the fill and handle at
    // the new value.
    UpdateVisuals();
    onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    const float span = maxValue - minValue;
    // Works for a reversed range as well: from 10 to 0, a value of 4 gives (4 - 10) / -10 = 0.6.
    // An empty range gives 0 instead of dividing by zero.
    return span == 0 ? 0 : Clamp01((value_ - minValue) / span);
}

// Moves only the anchors, so any sizeDelta on the fill or handle still adds to its size.
void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (auto* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = {t, 1};
    }
    if (auto* h = handleRect.get()) {
        h->anchorMin = {t, 0};
        h->anchorMax = {t, 1};
    }
}

bool Slider::Drag(float v) {
    if (!IsInteractable()) return false;
    value(v);
    return true;
}

// ---- scroll views ----

void ScrollRect::BeginDrag() {
    dragging_ = true;
    velocity = {};
}

Vector2 ScrollRect::Clamp(Vector2 offset) const {
    if (!content) return offset;
    const RectTransform* view = viewport ? viewport.get() : GetComponent<RectTransform>();
    if (!view) return offset;
    const auto c = UILayout::BoxOf(*content);
    const auto v = UILayout::BoxOf(*view);
    // The content's box moves one to one with its anchored position.
    const float baseX = c.x - content->anchoredPosition.x;
    const float baseY = c.y - content->anchoredPosition.y;
    if (c.w > v.w) {
        // Content wider than the view may not leave a gap at either side: 500 wide in a 300 view,
        // with both boxes starting at 0 for offset 0, it may range from -200 to 0.
        offset.x = std::clamp(offset.x, v.x + v.w - c.w - baseX, v.x - baseX);
    } else {
        offset.x = v.x - baseX;
    }
    if (c.h > v.h) {
        offset.y = std::clamp(offset.y, v.y + v.h - c.h - baseY, v.y - baseY);
    } else {
        // Y grows upwards, so content shorter than the view is pinned by its top edge, not its
        // bottom one.
        offset.y = v.y + v.h - c.h - baseY;
    }
    return offset;
}

void ScrollRect::SetContentOffset(Vector2 offset) {
    if (!content) return;
    const Vector2 before = content->anchoredPosition;
    if (!horizontal) offset.x = before.x;
    if (!vertical) offset.y = before.y;
    Vector2 clamped = Clamp(offset);
    // Restored a second time because Clamp may have moved the locked axis to a bound.
    if (!horizontal) clamped.x = before.x;
    if (!vertical) clamped.y = before.y;
    if (clamped == before) return;
    content->anchoredPosition = clamped;
    Vector3 p = content->transform().localPosition();
    // The transform is shifted by the same amount, keeping it in step with the anchored position.
    content->transform().localPosition(
        {p.x + clamped.x - before.x, p.y + clamped.y - before.y, p.z});
    onValueChanged.Invoke(clamped);
}

void ScrollRect::Drag(Vector2 delta, float deltaTime) {
    if (!content) return;
    const Vector2 before = content->anchoredPosition;
    SetContentOffset(before + delta);
    if (deltaTime > 0) {
        // Uses the distance really moved after clamping, so pulling against an edge builds up no
        // speed.
        const Vector2 moved = content->anchoredPosition - before;
        const Vector2 now = moved * (1.0f / deltaTime);
        // Smoothed, so one jittery event does not decide the fling.
        const float k = std::min(1.0f, deltaTime * 10);
        velocity = velocity + (now - velocity) * k;
    }
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    if (!inertia) velocity = {};
}

void ScrollRect::Scroll(Vector2 wheelSteps) {
    Vector2 d{wheelSteps.x, -wheelSteps.y};
    // On a one-axis view the stronger wheel direction drives that axis, so a sideways wheel can
    // still scroll a vertical list.
    if (vertical && !horizontal) d = {0, std::fabs(d.x) > std::fabs(d.y) ? d.x : d.y};
    if (horizontal && !vertical) d = {std::fabs(d.y) > std::fabs(d.x) ? -d.y : d.x, 0};
    velocity = {};
    if (content) SetContentOffset(content->anchoredPosition + d * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    if (dragging_ || !content || (velocity.x == 0 && velocity.y == 0)) return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    // The decay depends on elapsed time, not on frame count: at a rate of 0.135, half a second
    // leaves about 37% of the speed.
    velocity = velocity * std::pow(decelerationRate, dt);
    if (std::fabs(velocity.x) < 1) velocity.x = 0;
    if (std::fabs(velocity.y) < 1) velocity.y = 0;
    const Vector2 want = content->anchoredPosition + velocity * dt;
    SetContentOffset(want);
    // Stopped by an edge: the fling is over on that axis.
    if (content->anchoredPosition.x != want.x) velocity.x = 0;
    if (content->anchoredPosition.y != want.y) velocity.y = 0;
}

// ---- layout groups and fitters ----

namespace {
std::vector<RectTransform*> LaidChildren(const Transform& t) {
    std::vector<RectTransform*> out;
    for (auto* c : t.children())
        if (c->gameObject().activeSelf())
            if (auto* r = c->gameObject().GetComponent<RectTransform>()) out.push_back(r);
    return out;
}
}  // namespace

Vector2 LayoutGroup::PreferredSize(float width) const {
    const auto kids = LaidChildren(transform());
    const float n = static_cast<float>(kids.size());
    // Returns early since the (n - 1) spacing terms below would turn negative with no children.
    if (kids.empty()) return {2 * padding, 2 * padding};
    if (axis == Axis::Grid) {
        const float inner = std::max(width - 2 * padding, cellSize.x);
        // The extra spacing makes up for the last column having none after it: inner width 310,
        // cells of 100 and spacing 5 give 315 / 105 = 3 columns. Seven children then need three
        // rows.
        const int cols = std::max(1, static_cast<int>((inner + spacing) / (cellSize.x + spacing)));
        const int rows = (static_cast<int>(kids.size()) + cols - 1) / cols;
        const float used = std::min<float>(cols, n);
        return {used * cellSize.x + (used - 1) * spacing + 2 * padding,
                rows * cellSize.y + (rows - 1) * spacing + 2 * padding};
    }
    float along = 0, across = 0;
    for (auto* k : kids) {
        along += axis == Axis::Horizontal ? k->sizeDelta.x : k->sizeDelta.y;
        across = std::max(across, axis == Axis::Horizontal ? k->sizeDelta.y : k->sizeDelta.x);
    }
    along += (n - 1) * spacing + 2 * padding;
    across += 2 * padding;
    return axis == Axis::Horizontal ? Vector2{along, across} : Vector2{across, along};
}

void LayoutGroup::Arrange(Vector2 size) {
    const auto kids = LaidChildren(transform());
    if (kids.empty()) return;
    const Vector2 need = PreferredSize(size.x);
    // Offsets of the children's block from the group's top left.
    const float ox = padding + std::max(0.0f, size.x - need.x) * childAlignment;
    // The needed size already includes the padding, so only the true slack is shared out. A group
    // too small for its children starts them at the padding and lets them overflow.
    const float oy = padding + std::max(0.0f, size.y - need.y) * childAlignment;
    int cols = 1;
    if (axis == Axis::Grid) {
        const float inner = std::max(size.x - 2 * padding, cellSize.x);
        // Must match the column count in PreferredSize, or the block would be aligned by the wrong
        // size.
        cols = std::max(1, static_cast<int>((inner + spacing) / (cellSize.x + spacing)));
    }
    float cursor = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        auto* k = kids[i];
        if (axis == Axis::Grid) k->sizeDelta = cellSize;
        const Vector2 s = k->sizeDelta;
        float left = 0, top = 0;
        switch (axis) {
            case Axis::Horizontal:
                left = ox + cursor;
                top = oy + (need.y - 2 * padding - s.y) * 0.5f;
                cursor += s.x + spacing;
                break;
            case Axis::Vertical:
                left = ox + (need.x - 2 * padding - s.x) * 0.5f;
                top = oy + cursor;
                cursor += s.y + spacing;
                break;
            case Axis::Grid:
                left = ox + static_cast<float>(i % cols) * (cellSize.x + spacing);
                top = oy + static_cast<float>(i / cols) * (cellSize.y + spacing);
                break;
        }
        k->anchorMin = k->anchorMax = {0, 1};
        // Anchored to the parent's top left with y upwards, so distances down become negative. A
        // 100 by 40 child with a centred pivot, at left 20 and top 10, gets (70, -30).
        k->anchoredPosition = {left + k->pivot.x * s.x, -(top + (1 - k->pivot.y) * s.y)};
    }
}

void LayoutGroup::SetLayoutHorizontal() {
    if (auto* rt = GetComponent<RectTransform>()) {
        const auto b = UILayout::BoxOf(*rt);
        Arrange({b.w, b.h});
    }
}

void LayoutGroup::SetLayoutVertical() {
    // Arrange places both axes at once, so either call gives the full layout.
    SetLayoutHorizontal();
}

void ContentSizeFitter::SetLayoutNow() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vector2 need;
    if (auto* group = GetComponent<LayoutGroup>()) {
        // A layout group takes precedence over a text. The current box width decides where a grid
        // wraps, even when the width itself is about to be fitted.
        need = group->PreferredSize(UILayout::BoxOf(*rt).w);
    } else if (auto* text = GetComponent<Text>()) {
        need = text->PreferredSize();
    } else {
        return;
    }
    // A fitted axis has its anchors together, so the size is the box's size.
    if (fitHorizontal) rt->sizeDelta.x = need.x;
    if (fitVertical) rt->sizeDelta.y = need.y;
}

}  // namespace wy
