#pragma once
// Screens as data: assets/UI/<Name>.json holds a tree of elements, each with its rectangle
// (anchor, pivot, pos, size, scale) and the UI components it carries (image, text, button,
// toggle, slider, scroll, layout, fit, group, mask, canvas). "include" takes an element from
// another asset (shared widgets); "repeat" makes numbered copies of an element. Texts name a
// string-table key ("key") or carry a literal ("value"). Keys the format does not know are
// errors, so a misspelt field never passes silently.
//
// Code binds to elements by path ("Actions/Play") through UIView, which checks the element's
// kind and throws UIAssetError naming the asset and the path when it does not fit. A view
// made from the asset alone (no objects) checks bindings at start-up.

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class UIAssetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One parsed element.
struct UINode {
    std::string name;
    bool active = true;
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vector2 pos, size{100, 100};
    Vector3 scale = Vector3::one();
    // The component kinds it carries ("image", "text", ...) with their settings.
    std::map<std::string, nlohmann::json, std::less<>> parts;
    std::vector<UINode> children;
    bool Has(std::string_view kind) const { return parts.count(kind) > 0; }
};

class UIAssets {
  public:
    // The parsed tree of "UI/<name>.json" (cached); throws UIAssetError.
    static const UINode& Load(std::string_view name);
    // Builds the asset under `parent` and returns its root object; throws UIAssetError.
    static GameObject* Instantiate(std::string_view name, Transform* parent);
    // Gives `go` the root element's rectangle and components and builds its children (for
    // templates instantiated through a Prefab).
    static void BuildInto(GameObject& go, std::string_view name);
    // The file name used in messages ("UI/Garage.json").
    static std::string FileName(std::string_view name);
    // Names of every asset under assets/UI (subfolders included), without extension.
    static std::vector<std::string> List();
    // Forgets parsed assets (tests, a changed assets folder).
    static void Reset();
};

// The kind an element must carry to bind as T.
template <typename T>
constexpr const char* UIKind() {
    if constexpr (std::is_same_v<T, Button>)
        return "button";
    else if constexpr (std::is_same_v<T, Toggle>)
        return "toggle";
    else if constexpr (std::is_same_v<T, Slider>)
        return "slider";
    else if constexpr (std::is_same_v<T, Text>)
        return "text";
    else if constexpr (std::is_same_v<T, Image>)
        return "image";
    else if constexpr (std::is_same_v<T, ScrollRect>)
        return "scroll";
    else if constexpr (std::is_same_v<T, LayoutGroup>)
        return "layout";
    else if constexpr (std::is_same_v<T, CanvasGroup>)
        return "group";
    else if constexpr (std::is_same_v<T, Canvas>)
        return "canvas";
    else if constexpr (std::is_same_v<T, RectTransform>)
        return "";
    else
        static_assert(sizeof(T) == 0, "no UI kind for this type");
}

class UIView {
  public:
    // A view over a built asset.
    UIView(std::string asset, GameObject& root);
    // A view over the asset alone: bindings are checked and give null.
    explicit UIView(std::string asset);

    const std::string& asset() const { return asset_; }
    GameObject* root() const { return root_; }
    bool checking() const { return root_ == nullptr; }

    // The element at `path` ("" is the root); throws UIAssetError when there is none.
    GameObject* Object(std::string_view path) const;
    template <typename T>
    T* Get(std::string_view path) const {
        const char* kind = UIKind<T>();
        const UINode& node = Node(path);
        if (*kind && !node.Has(kind)) Fail(path, std::string("is not a ") + kind);
        if (checking()) return nullptr;
        auto* c = Object(path)->template GetComponent<T>();
        if (!c) Fail(path, std::string("is not a ") + kind);
        return c;
    }
    // A view of the sub-tree at `path`, for binding repeated parts with the same code.
    UIView Sub(std::string_view path) const;

  private:
    UIView(std::string asset, const UINode* node, GameObject* root, std::string prefix);
    const UINode& Node(std::string_view path) const;
    [[noreturn]] void Fail(std::string_view path, const std::string& what) const;
    std::string asset_;
    const UINode* node_ = nullptr;
    GameObject* root_ = nullptr;
    std::string prefix_;  // path of this view's root within the asset, for messages
};

}  // namespace wy
