/*
 * Builds small interface elements in code, each starting from Rect, which creates the named object
 * and sets its position and size. The other builders add text, pictures or input components on top
 * and return the component, from which the object can be reached.
 */
#include "game/menus/MenuWidgets.h"

namespace wy::widgets {

GameObject* Rect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    // The position is written to the transform as well as the RectTransform, so both agree from
    // the start.
    go->transform().localPosition({pos.x, pos.y, 0});
    return go;
}

Text* Label(const std::string& name, Transform* parent, const std::string& text, Vector2 pos,
            Vector2 size, int fontSize) {
    auto* t = Rect(name, parent, pos, size)->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
}

Image* Picture(const std::string& name, Transform* parent, const std::string& sprite, Vector2 pos,
               Vector2 size) {
    auto* img = Rect(name, parent, pos, size)->AddComponent<Image>();
    img->sprite = sprite;
    return img;
}

Button* MakeButton(const std::string& name, Transform* parent, const std::string& label,
                   Vector2 pos, Vector2 size) {
    auto* go = Rect(name, parent, pos, size);
    go->AddComponent<Image>()->sprite = "ui/button";
    auto* b = go->AddComponent<Button>();
    // An empty caption creates no label child, and LabelOf then returns null for that button.
    if (!label.empty()) Label("Label", &go->transform(), label, {0, 0}, size, 40);
    return b;
}

// Taking positions as centres, the label covers -260 to 100 and the check picture 155 to 245, so
// they do not overlap inside the 520-wide row.
Toggle* MakeToggle(const std::string& name, Transform* parent, const std::string& label,
                   Vector2 pos) {
    auto* go = Rect(name, parent, pos, {520, 90});
    auto* t = go->AddComponent<Toggle>();
    Label("Label", &go->transform(), label, {-80, 0}, {360, 90}, 40);
    Picture("Check", &go->transform(), "ui/toggle", {200, 0}, {90, 90});
    return t;
}

// Finds the text by the child name "Label", so renaming that child in MakeButton would break this
// lookup.
Text* LabelOf(Button* b) {
    if (!b) return nullptr;
    auto* t = b->transform().Find("Label");
    return t ? t->gameObject().GetComponent<Text>() : nullptr;
}

}  // namespace wy::widgets
