/*
 * Turns a JSON box tree into a hierarchy of game objects with visuals and, if asked, solid
 * colliders. Create takes the parsed document from ModelJson, which parses a file on first use and
 * caches it, and BuildNode then walks the tree recursively. The cache is shared by the whole class
 * and is emptied through classState.
 */
#include "game/session/CrusherModels.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "game/session/LevelPhysics.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace wy {

namespace {
// All or nothing: unless the key holds exactly three numbers, def is returned whole. [1, 2] or [1,
// 2, "x"] therefore gives the default, not a partly filled vector.
Vector3 Vec(const nlohmann::json& j, const char* key, Vector3 def) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() != 3) return def;
    for (auto& v : j[key])
        if (!v.is_number()) return def;
    return {j[key][0].get<float>(), j[key][1].get<float>(), j[key][2].get<float>()};
}

void BuildNode(const nlohmann::json& node, GameObject& obj, bool colliders) {
    obj.transform().localPosition(Vec(node, "position", {}));
    obj.transform().localRotation(Quaternion::Euler(Vec(node, "rotation", {})));
    if (node.contains("box") && node["box"].is_object()) {
        const auto& b = node["box"];
        auto* vis = obj.AddComponent<BoxVisual>();
        vis->size = Vec(b, "size", Vector3::one());
        Vector3 c = Vec(b, "color", {0.5f, 0.5f, 0.5f});
        vis->color = {c.x, c.y, c.z, 1};
        if (colliders && node.value("collider", false))
            LevelPhysics::AddBox(obj, vis->size, LevelPhysics::Kind::Solid);
    }
    if (node.contains("children") && node["children"].is_array())
        for (const auto& c : node["children"]) {
            // Children are created in file order because the crusher finds its parts by child
            // index; an entry that is not an object is skipped and takes no index.
            if (!c.is_object()) continue;
            auto* child =
                GameObject::Create(c.value("name", std::string("Part")), &obj.transform());
            BuildNode(c, *child, colliders);
        }
}

// Models parsed so far, by assets folder and name; a missing or malformed one is tried (and
// logged) again each time.
std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>>& ParsedModels() {
    static std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> models;
    return models;
}

std::shared_ptr<const nlohmann::json> ModelJson(const std::string& model) {
    // The root is part of the key, so after a change of assets folder a model of the previous one
    // is not returned.
    const std::string key = Resources::Root().string() + '\n' + model;
    auto& parsed = ParsedModels();
    if (auto it = parsed.find(key); it != parsed.end()) return it->second;
    auto json = Resources::LoadJson(model);
    if (!json || !json->is_object()) return nullptr;
    return parsed[key] = std::make_shared<const nlohmann::json>(std::move(*json));
}
}  // namespace

const ClassState CrusherModels::classState([] { ParsedModels().clear(); });

GameObject* CrusherModels::Create(const std::string& model, Vector3 position, Quaternion rotation,
                                  Transform* parent, bool withColliders) {
    auto json = ModelJson(model);
    if (!json) {
        Log::Errorf("[Crusher] model \"{}\" is missing or malformed", model);
        return nullptr;
    }
    Engine::BuildScope scope;
    auto* root = GameObject::Create(json->value("name", model), parent);
    BuildNode(*json, *root, withColliders);
    // Comes after BuildNode, which sets the root's local pose from the file; the caller's pose
    // replaces that one.
    root->transform().SetPositionAndRotation(position, rotation);
    return root;
}

}  // namespace wy
