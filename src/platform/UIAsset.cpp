/*
 * Turns JSON descriptions of interface screens into trees of game objects, and finds elements in
 * them by path. Parser reads an asset, checks it against the table in Parts(), folds in the assets
 * it includes and yields a tree of UINode. Finished trees go into one cache guarded by a mutex,
 * and callers get references into it that hold until Reset(). Builder walks a cached tree and adds
 * the components; it leans on the checks made while parsing and does not repeat them. UIView looks
 * a path up in the parsed tree first and then in the built one. Bad input ends in a UIAssetError
 * naming the file and the element.
 */
#include "platform/UIAsset.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/JsonText.h"
#include "platform/Resources.h"

namespace wy {

namespace {

using nlohmann::json;

// ---- the format ----

enum class T { Number, Bool, String, Vec2, Color, Enum, Path };
// Only an Enum fills `values`, with the words it accepts; the other types leave the list empty.
struct Field {
    T type;
    std::vector<std::string> values;  // Enum
};
using Schema = std::map<std::string, Field, std::less<>>;

// The component kinds an element may hold and the type of each field. An entry here makes the
// parser accept a field, but it has an effect only once Builder reads it, and the value used when
// it is absent is given there. A kind must not share its name with one of NodeKeys(), since both
// are keys of the same JSON object.
const std::map<std::string, Schema, std::less<>>& Parts() {
    static const std::map<std::string, Schema, std::less<>> parts{
        {"image",
         {{"sprite", {T::String}},
          {"color", {T::Color}},
          {"type", {T::Enum, {"simple", "sliced", "filled"}}},
          {"fill", {T::Enum, {"horizontal", "vertical", "radial"}}},
          {"origin", {T::Number}},
          {"amount", {T::Number}},
          {"clockwise", {T::Bool}},
          {"preserveAspect", {T::Bool}},
          {"raycast", {T::Bool}}}},
        {"text",
         {{"key", {T::String}},
          {"value", {T::String}},
          {"size", {T::Number}},
          {"color", {T::Color}},
          {"align", {T::Enum, {"left", "center", "right"}}},
          {"valign", {T::Enum, {"top", "middle", "bottom"}}},
          {"bold", {T::Bool}},
          {"wrap", {T::Bool}},
          {"fit", {T::Bool}},
          {"minSize", {T::Number}},
          {"rich", {T::Bool}},
          {"raycast", {T::Bool}}}},
        {"button", {{"back", {T::Bool}}, {"interactable", {T::Bool}}}},
        {"toggle", {{"on", {T::Bool}}, {"check", {T::Path}}}},
        {"slider",
         {{"min", {T::Number}},
          {"max", {T::Number}},
          {"value", {T::Number}},
          {"whole", {T::Bool}},
          {"fill", {T::Path}},
          {"handle", {T::Path}}}},
        {"scroll",
         {{"horizontal", {T::Bool}},
          {"vertical", {T::Bool}},
          {"content", {T::Path}},
          {"viewport", {T::Path}},
          {"inertia", {T::Bool}},
          {"sensitivity", {T::Number}}}},
        {"layout",
         {{"axis", {T::Enum, {"horizontal", "vertical", "grid"}}},
          {"spacing", {T::Number}},
          {"cell", {T::Vec2}},
          {"padding", {T::Number}},
          {"align", {T::Number}}}},
        {"fit", {{"horizontal", {T::Bool}}, {"vertical", {T::Bool}}}},
        {"group",
         {{"alpha", {T::Number}}, {"interactable", {T::Bool}}, {"blocksRaycasts", {T::Bool}}}},
        {"mask", {}},
        {"canvas",
         {{"sorting", {T::Number}},
          {"mode", {T::Enum, {"overlay", "camera", "world"}}},
          {"reference", {T::Vec2}},
          {"match", {T::Number}},
          {"expand", {T::Bool}}}},
    };
    return parts;
}

// The keys of an element that are not components. "include" is read by Node, "repeat" and "step"
// by Children, the rest by Apply, except "comment", which is accepted and read by nothing.
const std::set<std::string, std::less<>>& NodeKeys() {
    static const std::set<std::string, std::less<>> keys{
        "name",    "active", "anchor", "pivot",    "pos", "size",   "scale",
        "include", "repeat", "step",   "children", "set", "comment"};
    return keys;
}

// The schema of a component kind; null for any other key.
const Schema* PartSchema(std::string_view kind) {
    const auto& parts = Parts();
    auto it = parts.find(kind);
    return it == parts.end() ? nullptr : &it->second;
}

// Whether a kind has fields naming elements inside its own (checked once the children exist).
bool HasPathFields(const Schema& schema) {
    return std::any_of(schema.begin(), schema.end(),
                       [](const auto& field) { return field.second.type == T::Path; });
}

// Hands out a reference into `v` without copying, so it lasts as long as `v` does. The JSON
// library throws its own error when `v` is not a string, so callers check the type first.
const std::string& Str(const json& v) {
    return v.get_ref<const std::string&>();
}

// How many includes deep an asset may be parsed: an asset included from this depth fails.
constexpr int kDeepestInclude = 9;

// One Parser reads one asset. `includeDepth` is fixed when it is made and counts the includes
// above it; `includeHeight` grows as its own includes come back.
struct Parser {
    std::string file;
    int includeDepth = 0;
    // The longest chain of includes below this asset (0 when it includes nothing).
    int includeHeight = 0;

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw UIAssetError(file + ": element " + (path.empty() ? "(root)" : path) + ": " + what);
    }

    // A single number stands for both components: 2 gives {2, 2}, while [2, 3] gives {2, 3}. This
    // serves the element's own keys; Vec2 fields of components go through CheckField, which takes
    // only the pair.
    Vector2 Vec2(const json& v, const std::string& path, const char* key) const {
        if (v.is_number()) return {v.get<float>(), v.get<float>()};
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            Fail(path, std::string(key) + " must be [x, y]");
        return {v[0].get<float>(), v[1].get<float>()};
    }

    // Checks the kind of a value, not its range. Builder relies on this: Opt converts without
    // asking and Vec2Of indexes two numbers straight away, so a type loosened here needs its
    // reader changed too.
    void CheckField(const Field& f, const json& v, const std::string& path, std::string_view kind,
                    std::string_view key) const {
        bool ok = true;
        switch (f.type) {
            case T::Number:
                ok = v.is_number();
                break;
            case T::Bool:
                ok = v.is_boolean();
                break;
            case T::String:
            case T::Path:
                ok = v.is_string();
                break;
            case T::Vec2:
                ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
                break;
            case T::Color:
                ok = ParseColor(v).has_value();
                break;
            case T::Enum:
                ok = v.is_string() &&
                     std::find(f.values.begin(), f.values.end(), Str(v)) != f.values.end();
                break;
        }
        if (!ok)
            Fail(path,
                 std::string(kind) + "." + std::string(key) + " has a value of the wrong kind");
    }

    // Takes three forms: a name, an object with both min and max, or a point that serves as both.
    // The y axis runs upwards, so "top" sets min and max to (0.5, 1), and "top-stretch" spans from
    // (0, 1) to (1, 1).
    void ParseAnchor(const json& v, UINode& n, const std::string& path) const {
        if (v.is_string()) {
            const std::string& s = Str(v);
            // Named edges and corners; "stretch" fills the parent.
            static const std::map<std::string, std::pair<Vector2, Vector2>> named{
                {"stretch", {{0, 0}, {1, 1}}},      {"center", {{0.5f, 0.5f}, {0.5f, 0.5f}}},
                {"top", {{0.5f, 1}, {0.5f, 1}}},    {"bottom", {{0.5f, 0}, {0.5f, 0}}},
                {"left", {{0, 0.5f}, {0, 0.5f}}},   {"right", {{1, 0.5f}, {1, 0.5f}}},
                {"top-left", {{0, 1}, {0, 1}}},     {"top-right", {{1, 1}, {1, 1}}},
                {"bottom-left", {{0, 0}, {0, 0}}},  {"bottom-right", {{1, 0}, {1, 0}}},
                {"top-stretch", {{0, 1}, {1, 1}}},  {"bottom-stretch", {{0, 0}, {1, 0}}},
                {"left-stretch", {{0, 0}, {0, 1}}}, {"right-stretch", {{1, 0}, {1, 1}}},
            };
            auto it = named.find(s);
            if (it == named.end()) Fail(path, "unknown anchor \"" + s + "\"");
            n.anchorMin = it->second.first;
            n.anchorMax = it->second.second;
        } else if (v.is_object()) {
            for (auto& [k, _] : v.items())
                if (k != "min" && k != "max") Fail(path, "anchor has an unknown field " + k);
            if (!v.contains("min") || !v.contains("max")) Fail(path, "anchor needs min and max");
            n.anchorMin = Vec2(v["min"], path, "anchor min");
            n.anchorMax = Vec2(v["max"], path, "anchor max");
        } else {
            n.anchorMin = n.anchorMax = Vec2(v, path, "anchor");
        }
    }

    // The included tree is the starting point and this element's own fields are laid over it, so
    // what it leaves out, the name as well, comes from the included root.
    UINode Node(const json& j, const std::string& parentPath) {
        if (!j.is_object()) Fail(parentPath, "an element must be an object");
        std::string name;
        // Read leniently, just to give the include errors below a path; Apply does the real check
        // of the name.
        if (auto it = j.find("name"); it != j.end() && it->is_string()) name = *it;
        UINode n;
        if (auto it = j.find("include"); it != j.end()) {
            const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
            if (!it->is_string()) Fail(path, "include must name an asset");
            // The first asset has depth 0, so a chain of nine includes passes and the tenth fails.
            // The limit also ends the recursion of an asset that includes itself, since an asset
            // enters the cache only after its parse is done.
            if (includeDepth + 1 > kDeepestInclude) Fail(path, "includes nest too deeply");
            n = Included(it->get<std::string>());
        }
        Apply(n, j, parentPath);
        return n;
    }

    // Lays the fields of `j` over `n` (an included element, or a fresh one). The keys of an
    // object come in sorted order, the order of Parts() too, so one pass over them checks and
    // merges the components in the order their errors are reported in.
    void Apply(UINode& n, const json& j, const std::string& parentPath) {
        // Node has checked its own object already, but entries of "set" come here directly.
        if (!j.is_object()) Fail(parentPath, "an element must be an object");
        const auto& fields = j.get_ref<const json::object_t&>();
        auto field = [&](std::string_view key) -> const json* {
            auto it = fields.find(key);
            return it == fields.end() ? nullptr : &it->second;
        };
        if (const json* v = field("name")) {
            if (!v->is_string()) Fail(parentPath, "name must be a text");
            n.name = Str(*v);
        }
        // Built after the name is taken over, so that errors show the name the element ends up
        // with and not the one it was included under.
        const std::string path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
        if (n.name.empty()) Fail(path, "has no name");
        if (n.name.find('/') != std::string::npos) Fail(path, "a name cannot hold /");
        const json* anchor = field("anchor");
        const bool stretchDefault = anchor && anchor->is_string() && Str(*anchor) == "stretch";
        // Builder copies the size to sizeDelta, so zero leaves no difference from the parent's
        // area. This also overrides a size that came with an included element. It applies to the
        // plain name "stretch", not to "top-stretch" and its like or to a min and max that span
        // the same area.
        if (stretchDefault && !field("size")) n.size = {0, 0};
        // Unknown keys are refused before the remaining fields are applied, so a misspelt key is
        // an error and not a setting silently lost.
        for (const auto& [key, value] : fields) {
            if (!PartSchema(key) && !NodeKeys().count(key)) Fail(path, "unknown field " + key);
        }
        if (const json* v = field("active")) {
            if (!v->is_boolean()) Fail(path, "active must be true or false");
            n.active = v->get<bool>();
        }
        if (anchor) ParseAnchor(*anchor, n, path);
        if (const json* v = field("pivot")) n.pivot = Vec2(*v, path, "pivot");
        if (const json* v = field("pos")) n.pos = Vec2(*v, path, "pos");
        if (const json* v = field("size")) n.size = Vec2(*v, path, "size");
        if (const json* v = field("scale")) {
            const Vector2 sc = Vec2(*v, path, "scale");
            n.scale = {sc.x, sc.y, 1};
        }
        for (const auto& [kind, value] : fields) {
            const Schema* schema = PartSchema(kind);
            if (!schema) continue;
            // True adds the component with its defaults, or leaves an included one as it is,
            // because try_emplace does not touch an existing entry. False takes an included
            // component away.
            if (value.is_boolean()) {
                if (value.get<bool>())
                    n.parts.try_emplace(kind, json::object());
                else
                    n.parts.erase(kind);
                continue;
            }
            if (!value.is_object()) Fail(path, kind + " must be an object or true");
            // Merged in place: an element that fails is thrown away whole.
            json& merged = n.parts[kind];
            // The lookup above creates a null value for a kind the element did not have yet. For
            // one it had, the fields not named here stay as they were.
            if (!merged.is_object()) merged = json::object();
            for (const auto& [k, v] : value.get_ref<const json::object_t&>()) {
                auto f = schema->find(k);
                if (f == schema->end()) Fail(path, kind + " has an unknown field " + k);
                CheckField(f->second, v, path, kind, k);
                // A key replaces a literal and the other way round.
                if (kind == "text" && k == "key") merged.erase("value");
                // Builder looks for "key" first, so a key left over from an included text would
                // hide the new value. If one object gives both, they are visited in sorted order,
                // "key" then "value", and the value wins.
                if (kind == "text" && k == "value") merged.erase("key");
                merged[k] = v;
            }
        }
        if (const json* v = field("children")) {
            if (!v->is_array()) Fail(path, "children must be a list");
            // Children are added behind those of the included element, which come first. The
            // reserve counts a "repeat" entry as one, so the list may still grow beyond it.
            n.children.reserve(n.children.size() + v->size());
            for (const auto& c : *v) Children(c, path, n.children);
        }
        // "set" changes elements inside an included one: {"Label": {"text": {"key": ...}}}.
        if (const json* v = field("set")) {
            if (!v->is_object()) Fail(path, "set must be an object of paths");
            // This runs after "children", so a path may name an element added there as well as an
            // included one. Entries are taken in the sorted order of their paths, and each sees
            // what the earlier ones changed.
            for (auto& [sub, subFields] : v->items()) {
                UINode* target = Find(n, sub);
                if (!target) Fail(path, "set names " + sub + ", which it does not hold");
                // Apply adds the element's own name to the parent path it is given, so the last
                // part is cut off here. Inside "Main", "Panel/Label" passes "Main/Panel" and
                // "Label" passes "Main".
                const auto cut = sub.rfind('/');
                Apply(*target, subFields,
                      path + (cut == std::string::npos ? "" : "/" + sub.substr(0, cut)));
            }
        }
        // Checked after "children" and "set", since either can bring in a second element of the
        // same name. Find stops at the first match, so the other one could not be reached by path.
        // The views point into the child names, so the list must not change while this set is in
        // use.
        std::set<std::string_view> names;
        for (const auto& child : n.children)
            if (!names.insert(child.name).second)
                Fail(path + "/" + child.name, "has a sibling of that name");
        // Paths to its own elements (a scroll view's content, a toggle's check mark...).
        for (const auto& [kind, part] : n.parts) {
            // Not null, because a kind gets into `parts` only after its schema was found. The loop
            // covers inherited components too: a "set" above may have renamed the element that an
            // included path pointed to.
            const Schema& schema = *PartSchema(kind);
            if (!HasPathFields(schema)) continue;
            for (auto& [k, v] : part.items()) {
                if (schema.at(k).type != T::Path) continue;
                if (!Find(n, Str(v)))
                    Fail(path, kind + "." + k + " names " + Str(v) + ", which it does not hold");
            }
        }
    }

    // Follows the names between slashes down from `n`, and gives null as soon as one is missing.
    // An empty path gives null as well, never `n` itself, because no child has an empty name.
    // Names cannot hold a slash, so a path splits in just one way. The pointer leads into a
    // children list and is lost when that list grows.
    static UINode* Find(UINode& n, const std::string& path) {
        UINode* at = &n;
        size_t start = 0;
        while (at) {
            const size_t cut = path.find('/', start);
            const std::string part =
                path.substr(start, cut == std::string::npos ? cut : cut - start);
            auto it = std::find_if(at->children.begin(), at->children.end(),
                                   [&](const UINode& c) { return c.name == part; });
            at = it == at->children.end() ? nullptr : &*it;
            if (cut == std::string::npos) break;
            start = cut + 1;
        }
        return at;
    }

    // One child entry: an element, or numbered copies of it ("repeat").
    void Children(const json& c, const std::string& path, std::vector<UINode>& out) {
        if (c.is_object() && c.contains("repeat")) {
            const auto& r = c["repeat"];
            // The type is tested before the number is read; a fraction such as 2.0 is refused too.
            if (!r.is_number_integer() || r.get<int>() < 1 || r.get<int>() > 200)
                Fail(path, "repeat must be a count from 1 to 200");
            Vector2 step;
            if (c.contains("step")) step = Vec2(c["step"], path, "step");
            // Parsed once and copied, so its includes are not worked through again for each copy.
            // A base "Slot" at (10, 0) with repeat 3 and step [0, -40] gives Slot0 at (10, 0),
            // Slot1 at (10, -40) and Slot2 at (10, -80). The numbered names can clash with other
            // siblings, which the parent's Apply finds later.
            UINode base = Node(c, path);
            for (int k = 0; k < r.get<int>(); ++k) {
                UINode copy = base;
                copy.name = base.name + std::to_string(k);
                copy.pos = base.pos + step * static_cast<float>(k);
                out.push_back(std::move(copy));
            }
            return;
        }
        out.push_back(Node(c, path));
    }

    // An included asset: parsed once and copied for every element that includes it. Its parse
    // here, one level down, would fail where its own includes nest too deeply from here; then
    // it is parsed again, to fail as it would have.
    UINode Included(const std::string& name);

    // The empty parent path makes the element's path begin with its own name. A missing file and
    // unreadable JSON are reported for the file alone, as there is no element to name yet.
    UINode Root(std::string_view name) {
        auto found = Resources::Find("UI/" + std::string(name), ".json");
        if (!found) throw UIAssetError(file + ": no such file");
        auto parsed = ReadJsonFile(*found);
        if (!parsed.value) throw UIAssetError(file + ": " + parsed.error);
        return Node(*parsed.value, "");
    }

    static std::optional<Color> ParseColor(const json& v);
};

// Takes a list of three or four numbers, used as they are, or a text of the form #RRGGBB or
// #RRGGBBAA in either letter case. Alpha is 1 when it is left out. Anything else gives nullopt,
// which CheckField turns into an error.
std::optional<Color> Parser::ParseColor(const json& v) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return std::nullopt;
            c[i] = v[i].get<float>();
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = Str(v);
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    // Two digits make one channel: "#FF8000" gives 255, 128 and 0, so about 1, 0.502 and 0, and
    // alpha keeps its 1.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int value = 0;
        for (size_t d = i; d < i + 2; ++d) {
            const char ch = s[d];
            int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        c[k] = static_cast<float>(value) / 255.0f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// ---- building ----

template <typename V>
V Opt(const json& part, const char* key, V fallback) {
    // The defaults of the format are the fallbacks passed in by Builder. Reading a fractional
    // number as an int drops the fraction, so a text size of 36.7 becomes 36.
    auto it = part.find(key);
    return it == part.end() ? fallback : it->template get<V>();
}

// The parsed tree keeps a colour in the form it was written in, so it is converted again here for
// every build.
Color ColorOf(const json& part, const char* key, Color fallback) {
    auto it = part.find(key);
    if (it == part.end()) return fallback;
    return Parser::ParseColor(*it).value_or(fallback);
}

// Indexes without a check; CheckField has let through only a list of two numbers.
Vector2 Vec2Of(const json& part, const char* key, Vector2 fallback) {
    auto it = part.find(key);
    if (it == part.end()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// `file` refers to the caller's string, so that string must live as long as the Builder is used.
struct Builder {
    const std::string& file;
    // Paths inside an element ("content", "check"...) resolved once its children exist.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw UIAssetError(file + ": element " + path + ": " + what);
    }

    // `path` is the element that holds the reference and serves the error text; `rel` is what is
    // looked up below `from`. The parser has checked the same path in the node tree.
    GameObject* Resolve(GameObject& from, const std::string& path, const std::string& rel) const {
        Transform* t = from.transform().Find(rel);
        if (!t) Fail(path, "names " + rel + ", which it does not hold");
        return &t->gameObject();
    }

    void Apply(const UINode& n, GameObject& go, const std::string& path) const {
        // BuildInto hands over an existing object, which may have a RectTransform already. The
        // other components are added without looking for one that is there.
        auto* rt = go.GetComponent<RectTransform>();
        if (!rt) rt = go.AddComponent<RectTransform>();
        rt->anchorMin = n.anchorMin;
        rt->anchorMax = n.anchorMax;
        rt->pivot = n.pivot;
        rt->anchoredPosition = n.pos;
        rt->sizeDelta = n.size;
        // An asset gives x and y only, so the object keeps the z it had.
        const Vector3 lp = go.transform().localPosition();
        go.transform().localPosition({n.pos.x, n.pos.y, lp.z});
        go.transform().localScale(n.scale);

        if (auto it = n.parts.find("canvas"); it != n.parts.end()) {
            const json& p = it->second;
            auto* c = go.AddComponent<Canvas>();
            c->sortingOrder = Opt<int>(p, "sorting", 0);
            const std::string mode = Opt<std::string>(p, "mode", "overlay");
            // The parser accepts only the listed words, so the last branch stands for "overlay"
            // alone. The other enums below are mapped the same way.
            c->renderMode = mode == "camera"  ? Canvas::RenderMode::ScreenSpaceCamera
                            : mode == "world" ? Canvas::RenderMode::WorldSpace
                                              : Canvas::RenderMode::ScreenSpaceOverlay;
            // Without "reference" there is no scaler, and "match" and "expand" have no effect.
            if (p.contains("reference")) {
                auto* s = go.AddComponent<CanvasScaler>();
                s->referenceResolution = Vec2Of(p, "reference", s->referenceResolution);
                s->matchWidthOrHeight = Opt<float>(p, "match", 0.5f);
                if (Opt<bool>(p, "expand", false))
                    s->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
            }
        }
        if (auto it = n.parts.find("group"); it != n.parts.end()) {
            auto* g = go.AddComponent<CanvasGroup>();
            g->alpha = Opt<float>(it->second, "alpha", 1);
            g->interactable = Opt<bool>(it->second, "interactable", true);
            g->blocksRaycasts = Opt<bool>(it->second, "blocksRaycasts", true);
        }
        // The image or text of this element, later given to the button, toggle and slider as their
        // target. Both are therefore built first, and the target stays null when the element has
        // neither.
        Graphic* graphic = nullptr;
        if (auto it = n.parts.find("image"); it != n.parts.end()) {
            const json& p = it->second;
            auto* img = go.AddComponent<Image>();
            img->sprite = Opt<std::string>(p, "sprite", "");
            img->color = ColorOf(p, "color", Color::white());
            const std::string type = Opt<std::string>(p, "type", "simple");
            img->type = type == "sliced"   ? Image::Type::Sliced
                        : type == "filled" ? Image::Type::Filled
                                           : Image::Type::Simple;
            const std::string fill = Opt<std::string>(p, "fill", "horizontal");
            img->fillMethod = fill == "vertical" ? Image::FillMethod::Vertical
                              : fill == "radial" ? Image::FillMethod::Radial360
                                                 : Image::FillMethod::Horizontal;
            img->fillOrigin = Opt<int>(p, "origin", 0);
            img->fillClockwise = Opt<bool>(p, "clockwise", true);
            img->FillAmount(Opt<float>(p, "amount", 1));
            img->preserveAspect = Opt<bool>(p, "preserveAspect", false);
            img->raycastTarget = Opt<bool>(p, "raycast", true);
            graphic = img;
        }
        if (auto it = n.parts.find("text"); it != n.parts.end()) {
            const json& p = it->second;
            if (graphic) Fail(path, "cannot be both an image and a text");
            auto* t = go.AddComponent<Text>();
            t->fontSize = Opt<int>(p, "size", 36);
            t->color = ColorOf(p, "color", Color::white());
            const std::string align = Opt<std::string>(p, "align", "center");
            t->alignment = align == "left"    ? Text::Align::Left
                           : align == "right" ? Text::Align::Right
                                              : Text::Align::Center;
            const std::string valign = Opt<std::string>(p, "valign", "middle");
            t->verticalAlignment = valign == "top"      ? Text::VerticalAlign::Top
                                   : valign == "bottom" ? Text::VerticalAlign::Bottom
                                                        : Text::VerticalAlign::Middle;
            t->bold = Opt<bool>(p, "bold", false);
            t->wrap = Opt<bool>(p, "wrap", true);
            t->bestFit = Opt<bool>(p, "fit", false);
            // Uses the font size set above, so the default minimum cannot exceed it: size 36 gives
            // 12, size 10 gives 10.
            t->minFontSize = Opt<int>(p, "minSize", std::min(12, t->fontSize));
            t->richText = Opt<bool>(p, "rich", false);
            // Off unless asked for, while an image has it on.
            t->raycastTarget = Opt<bool>(p, "raycast", false);
            if (p.contains("key")) {
                t->SetKey(p["key"].get<std::string>());
            } else {
                t->text = Opt<std::string>(p, "value", "");
            }
        }
        if (auto it = n.parts.find("button"); it != n.parts.end()) {
            auto* b = go.AddComponent<Button>();
            b->interactable = Opt<bool>(it->second, "interactable", true);
            b->targetGraphic = graphic;
            if (Opt<bool>(it->second, "back", false)) go.AddComponent<BackButtonTarget>();
        }
        if (n.Has("toggle")) {
            auto* t = go.AddComponent<Toggle>();
            t->SetIsOnWithoutNotify(Opt<bool>(n.parts.at("toggle"), "on", false));
            t->targetGraphic = graphic;
        }
        if (n.Has("slider")) {
            const json& p = n.parts.at("slider");
            auto* s = go.AddComponent<Slider>();
            s->minValue = Opt<float>(p, "min", 0);
            s->maxValue = Opt<float>(p, "max", 1);
            s->wholeNumbers = Opt<bool>(p, "whole", false);
            s->targetGraphic = graphic;
            // Set after the range and the whole-number flag. Without a "value" the slider starts
            // at its minimum, so a range from 5 to 10 starts at 5.
            s->SetValueWithoutNotify(Opt<float>(p, "value", s->minValue));
        }
        if (n.Has("scroll")) {
            const json& p = n.parts.at("scroll");
            auto* s = go.AddComponent<ScrollRect>();
            s->horizontal = Opt<bool>(p, "horizontal", true);
            s->vertical = Opt<bool>(p, "vertical", true);
            s->inertia = Opt<bool>(p, "inertia", true);
            // The component's own initial value is the fallback here, as it is for the cell size
            // below.
            s->scrollSensitivity = Opt<float>(p, "sensitivity", s->scrollSensitivity);
        }
        if (auto it = n.parts.find("layout"); it != n.parts.end()) {
            const json& p = it->second;
            auto* l = go.AddComponent<LayoutGroup>();
            const std::string axis = Opt<std::string>(p, "axis", "vertical");
            l->axis = axis == "horizontal" ? LayoutGroup::Axis::Horizontal
                      : axis == "grid"     ? LayoutGroup::Axis::Grid
                                           : LayoutGroup::Axis::Vertical;
            l->spacing = Opt<float>(p, "spacing", 0);
            l->cellSize = Vec2Of(p, "cell", l->cellSize);
            l->padding = Opt<float>(p, "padding", 0);
            // A number here, unlike the "align" of a text, which is a word.
            l->childAlignment = Opt<float>(p, "align", 0.5f);
        }
        if (auto it = n.parts.find("fit"); it != n.parts.end()) {
            auto* f = go.AddComponent<ContentSizeFitter>();
            f->fitHorizontal = Opt<bool>(it->second, "horizontal", false);
            // A plain "fit": true therefore fits the height and leaves the width alone.
            f->fitVertical = Opt<bool>(it->second, "vertical", true);
        }
        if (n.Has("mask")) go.AddComponent<RectMask2D>();
    }

    // The references an element holds to its own descendants.
    void Link(const UINode& n, GameObject& go, const std::string& path) const {
        // The components fetched here were added by Apply under the same conditions, so Apply must
        // have run on this object before.
        if (n.Has("toggle")) {
            const json& p = n.parts.at("toggle");
            if (p.contains("check"))
                go.GetComponent<Toggle>()->graphic =
                    Resolve(go, path, p["check"])->GetComponent<Graphic>();
        }
        if (n.Has("slider")) {
            const json& p = n.parts.at("slider");
            auto* s = go.GetComponent<Slider>();
            if (p.contains("fill"))
                s->fillRect = Resolve(go, path, p["fill"])->GetComponent<RectTransform>();
            if (p.contains("handle"))
                s->handleRect = Resolve(go, path, p["handle"])->GetComponent<RectTransform>();
            // Apply set the value before the fill and handle were known, so the visuals are
            // brought up to date once they are linked.
            s->UpdateVisuals();
        }
        if (n.Has("scroll")) {
            const json& p = n.parts.at("scroll");
            auto* s = go.GetComponent<ScrollRect>();
            if (p.contains("content"))
                s->content = Resolve(go, path, p["content"])->GetComponent<RectTransform>();
            if (p.contains("viewport"))
                s->viewport = Resolve(go, path, p["viewport"])->GetComponent<RectTransform>();
        }
    }

    // The order matters: Link looks up descendants, so the children must be complete before it
    // runs. An inactive element is switched off last, after its whole subtree is built and linked.
    // An active one is left as it is, so BuildInto does not switch on an object that was off.
    void Build(const UINode& n, GameObject& go, const std::string& path) const {
        Apply(n, go, path);
        for (const auto& c : n.children) {
            auto* child = GameObject::Create(c.name, &go.transform());
            Build(c, *child, path + "/" + c.name);
        }
        Link(n, go, path);
        if (!n.active) go.SetActive(false);
    }
};

// The height is stored beside the tree so that Included can tell, without parsing, whether the
// asset still fits at another depth.
struct Parsed {
    UINode node;
    int includeHeight = 0;
};

// Each entry is allocated on its own and keeps its address while others are added, which lets Load
// return references. The mutex guards the map and is not held during a parse, since a parse comes
// back to the cache for its includes.
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Parsed>, std::less<>> nodes;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

// The pointer is used after the lock is released; it holds until Reset().
const Parsed* Cached(std::string_view name) {
    auto& c = TheCache();
    std::lock_guard lock(c.mutex);
    auto it = c.nodes.find(name);
    return it == c.nodes.end() ? nullptr : it->second.get();
}

// An existing entry is not replaced. When two threads parse the same asset at once, the second
// tree is dropped and both get the first, so references already handed out stay valid.
const Parsed& Keep(std::string_view name, UINode node, int includeHeight) {
    auto& c = TheCache();
    std::lock_guard lock(c.mutex);
    auto [it, _] = c.nodes.emplace(
        std::string(name), std::make_unique<Parsed>(Parsed{std::move(node), includeHeight}));
    return *it->second;
}

UINode Parser::Included(const std::string& name) {
    const int depth = includeDepth + 1;
    // From an asset at depth 6, an include lands at depth 7. With a stored height of 2 it reaches
    // 9 and the cached tree is used; with 3 it would reach 10, so it is parsed again to raise the
    // error at the element that goes too deep.
    if (const Parsed* done = Cached(name); done && depth + done->includeHeight <= kDeepestInclude) {
        // The longest chain counts, not the sum: includes of heights 0 and 2 make this asset's
        // height 3.
        includeHeight = std::max(includeHeight, 1 + done->includeHeight);
        return done->node;
    }
    // The inner parser carries the included asset's file name, so an error inside it names that
    // file and not the one including it.
    Parser inner{UIAssets::FileName(name), depth};
    UINode node = inner.Root(name);
    includeHeight = std::max(includeHeight, 1 + inner.includeHeight);
    // Reached only when the parse succeeded, so a failed asset is not stored and is tried afresh
    // next time. The tree is copied here because the caller changes its own.
    Keep(name, node, inner.includeHeight);
    return node;
}

}  // namespace

std::string UIAssets::FileName(std::string_view name) {
    return "UI/" + std::string(name) + ".json";
}

// The reference points into the cache and must not be used after Reset(). An asset that was first
// read as an include is found here too.
const UINode& UIAssets::Load(std::string_view name) {
    if (const Parsed* done = Cached(name)) return done->node;
    Parser parser{FileName(name)};
    UINode node = parser.Root(name);
    return Keep(name, std::move(node), parser.includeHeight).node;
}

// The asset is loaded before anything is created, so a faulty one throws without leaving an object
// behind. The scope covers the creation of the root as well as the build below it.
GameObject* UIAssets::Instantiate(std::string_view name, Transform* parent) {
    const UINode& node = Load(name);
    Engine::BuildScope scope;
    auto* go = GameObject::Create(node.name, parent);
    Builder{FileName(name)}.Build(node, *go, node.name);
    return go;
}

// The object keeps its own name, and error paths begin with that name instead of the one in the
// asset.
void UIAssets::BuildInto(GameObject& go, std::string_view name) {
    const UINode& node = Load(name);
    Engine::BuildScope scope;
    Builder{FileName(name)}.Build(node, go, go.name);
}

std::vector<std::string> UIAssets::List() {
    std::vector<std::string> out;
    const auto root = Resources::Root() / "UI";
    std::error_code ec;
    // The error code keeps a missing folder from throwing: the list is then empty. An error while
    // moving on ends the walk with the names found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // The iterator's paths start with the root: no need to resolve links to cut it off.
        auto rel = it->path().lexically_relative(root).replace_extension();
        out.push_back(rel.generic_string());
    }
    // The file system returns entries in no set order.
    std::sort(out.begin(), out.end());
    return out;
}

// Frees the trees, so references from Load and the nodes held by any UIView are invalid
// afterwards. Views must be made anew.
void UIAssets::Reset() {
    auto& c = TheCache();
    std::lock_guard lock(c.mutex);
    c.nodes.clear();
}

// ---- binding ----

UIView::UIView(std::string asset, GameObject& root)
    : asset_(std::move(asset)), node_(&UIAssets::Load(asset_)), root_(&root) {}

// A view without a built tree, for checking paths against the asset. The node is loaded through
// `asset_` because the parameter has been moved from, so `asset_` must be declared before `node_`.
UIView::UIView(std::string asset) : asset_(std::move(asset)), node_(&UIAssets::Load(asset_)) {}

// Used by Sub: the node is already known, so nothing is loaded, and the prefix tells errors where
// the view sits in the asset.
UIView::UIView(std::string asset, const UINode* node, GameObject* root, std::string prefix)
    : asset_(std::move(asset)), node_(node), root_(root), prefix_(std::move(prefix)) {}

// Joins the prefix and the path, so "Label" in a view of "Panel" is reported as "Panel/Label".
// When both are empty, the name of the node stands in.
void UIView::Fail(std::string_view path, const std::string& what) const {
    std::string full = prefix_;
    if (!path.empty()) full += (full.empty() ? "" : "/") + std::string(path);
    throw UIAssetError(UIAssets::FileName(asset_) + ": element " +
                       (full.empty() ? node_->name : full) + ": " + what);
}

// Unlike Parser::Find, an empty path means the view's own element, and a missing one throws. A
// trailing slash leaves an empty last part, which matches no child and fails as well.
const UINode& UIView::Node(std::string_view path) const {
    const UINode* n = node_;
    size_t start = 0;
    while (!path.empty() && start <= path.size()) {
        const size_t cut = path.find('/', start);
        const auto part = path.substr(start, cut == std::string_view::npos ? cut : cut - start);
        auto it = std::find_if(n->children.begin(), n->children.end(),
                               [&](const UINode& c) { return c.name == part; });
        if (it == n->children.end()) Fail(path, "missing");
        n = &*it;
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return *n;
}

GameObject* UIView::Object(std::string_view path) const {
    // Called for its check: a path the asset does not have throws even when there is no built
    // tree. The second error below is for an element the asset has but the built tree does not.
    Node(path);
    if (checking()) return nullptr;
    Transform* t = path.empty() ? &root_->transform() : root_->transform().Find(path);
    if (!t) Fail(path, "missing from the built screen");
    return &t->gameObject();
}

// The new view shares the cached node tree with this one. Its prefix grows with each step, so
// nested views still report paths from the top.
UIView UIView::Sub(std::string_view path) const {
    const UINode& n = Node(path);
    std::string prefix = prefix_;
    if (!path.empty()) {
        if (!prefix.empty()) prefix += '/';
        prefix += path;
    }
    return UIView(asset_, &n, checking() ? nullptr : Object(path), prefix);
}

}  // namespace wy
