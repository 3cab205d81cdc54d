/*
 * Turns the laid-out interface into a flat JSON list. Tree first runs the layout for the given
 * screen, since the rectangles List reads are the ones that pass stores, then walks each root
 * canvas from parent to child. Write serialises the same result and swaps it into place on disk.
 */
#include "platform/UIDump.h"

#include <fstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/UI.h"
#include "platform/UILayout.h"

namespace wy {

namespace {

// The order decides the answer when an element carries several components: one with both a Button
// and an Image is reported as "Button", so the interactive kinds are asked for before Text and
// Image.
const char* KindOf(const GameObject& go) {
    if (go.GetComponent<Button>()) return "Button";
    if (go.GetComponent<Toggle>()) return "Toggle";
    if (go.GetComponent<Slider>()) return "Slider";
    if (go.GetComponent<ScrollRect>()) return "ScrollRect";
    if (go.GetComponent<Canvas>()) return "Canvas";
    if (go.GetComponent<Text>()) return "Text";
    if (go.GetComponent<Image>()) return "Image";
    return "Rect";
}

// Parents are listed before their children. An object without a RectTransform gets no entry of its
// own, yet its name still becomes part of its descendants' paths.
void List(const Transform& t, const std::string& parent, float ratio, nlohmann::json& out) {
    const GameObject& go = t.gameObject();
    const std::string path = parent.empty() ? go.name : parent + "/" + go.name;
    if (auto* rt = go.GetComponent<RectTransform>()) {
        const PixelRect r = UILayout::ScreenRect(*rt);
        nlohmann::json e{
            {"path", path},
            {"type", KindOf(go)},
            {"active", go.activeInHierarchy()},
            {"rect",
             {{"x", r.x / ratio}, {"y", r.y / ratio}, {"w", r.w / ratio}, {"h", r.h / ratio}}}};
        if (auto* text = go.GetComponent<Text>()) e["text"] = text->text;
        if (auto* sel = go.GetComponent<Selectable>()) e["interactable"] = sel->IsInteractable();
        if (auto* toggle = go.GetComponent<Toggle>()) e["on"] = toggle->isOn();
        out.push_back(std::move(e));
    }
    for (auto* c : t.children()) List(*c, path, ratio, out);
}

}  // namespace

nlohmann::json UIDump::Tree(Vector2 screen, float pixelRatio) {
    UILayout::Update(screen, true);
    const float ratio = pixelRatio > 0 ? pixelRatio : 1;
    nlohmann::json elements = nlohmann::json::array();
    std::vector<Canvas*> roots;
    // A canvas nested in another is skipped here because the walk from its root reaches it; taking
    // it too would list its elements twice.
    for (auto* c : FindObjectsOfType<Canvas>(true))
        if (c->renderMode != Canvas::RenderMode::WorldSpace &&
            UILayout::RootCanvas(c->transform()) == c)
            roots.push_back(c);
    // The stable sort keeps canvases of equal sorting order in the order they were found.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (auto* c : roots) List(c->transform(), "", ratio, elements);
    return {{"screen", {{"w", screen.x / ratio}, {"h", screen.y / ratio}}},
            {"elements", std::move(elements)}};
}

bool UIDump::Write(const std::filesystem::path& file, Vector2 screen, float pixelRatio) {
    const std::string text = Tree(screen, pixelRatio).dump(1) + "\n";
    auto tmp = file;
    tmp += ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            Log::Error("[UI] cannot write " + tmp.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        Log::Error("[UI] cannot write " + file.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace wy
