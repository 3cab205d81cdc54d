/*
 * Turns a level's JSON into a tree of game objects: road, obstacles, triggers, scenery, finish and
 * an optional crusher. Load reads the file and logs failures; Build does the work in two passes.
 * The first pass parses the pieces through Reader, which keeps the first error, and returns null
 * if there is one. The second pass creates objects from the parsed values and has no failure exit.
 * Build also sets the global ground height, and ends by putting LevelPath and LevelControler on
 * the root.
 */
#include "game/session/LevelBuilder.h"

#include <nlohmann/json.hpp>

#include "game/session/LevelCheckSawTrigger.h"
#include "game/session/LevelControler.h"
#include "game/session/LevelPhysics.h"
#include "game/session/LevelTriggers.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "quality/Quality.h"

namespace wy {

namespace {
using nlohmann::json;

// Gathers the first error over many checks. Callers may ignore the returned bools and test `error`
// once at the end.
struct Reader {
    std::string error;

    bool Vec(const json& j, const char* key, Vector3& out, const std::string& where,
             bool required = true) {
        // A missing optional key succeeds and leaves `out` untouched, so the caller's initial
        // value serves as the default. An optional key that is present but malformed is still an
        // error.
        if (!j.contains(key)) {
            if (required) Fail(where + "." + key + " is missing");
            return !required;
        }
        const auto& v = j[key];
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
            !v[2].is_number())
            return Fail(where + "." + key + " must be three numbers");
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        return true;
    }
    bool Fail(const std::string& e) {
        // Later errors are dropped, so the message names the first fault in checking order.
        // Returning false lets a check end with `return Fail(...)`.
        if (error.empty()) error = e;
        return false;
    }
    // A box piece: position, size (required), rotation in degrees (optional).
    bool Box(const json& j, const std::string& where, Vector3& pos, Vector3& size,
             Quaternion& rot) {
        if (!j.is_object()) return Fail(where + " must be an object");
        Vector3 e;
        if (!Vec(j, "position", pos, where) || !Vec(j, "size", size, where) ||
            !Vec(j, "rotation", e, where, false))
            return false;
        // Each axis is tested by itself, so a flat box such as 8 x 0 x 8 is refused.
        if (size.x <= 0 || size.y <= 0 || size.z <= 0)
            return Fail(where + ".size must be above zero");
        rot = Quaternion::Euler(e);
        return true;
    }
};

// A fixed pseudo-random number in 0..1 for (a, b): decoration is placed the same way every run
// and never draws from the game's random source.
float Hash01(uint32_t a, uint32_t b) {
    // Without the constant added to b, the pair (0, 0) would hash to 0. The shifts and the second
    // multiplication spread the bits, so that neighbouring pairs give unrelated values.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The low 24 bits fit a float exactly, so the largest result is 0xFFFFFF / 0x1000000, just
    // below 1.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

GameObject* Piece(const std::string& name, Transform& parent, Vector3 pos, Quaternion rot) {
    auto* g = GameObject::Create(name, &parent);
    // The pose is set after parenting and is a world pose, so the file's coordinates hold whatever
    // the parent's own pose is.
    g->transform().SetPositionAndRotation(pos, rot);
    return g;
}

const json& List(const json& level, const char* key) {
    static const json empty = json::array();
    // Both outcomes are references and nothing is copied, so pointers to the list's entries stay
    // valid as long as the level's JSON does. An absent key, a value that is not an array and an
    // empty array all look the same to callers.
    return level.contains(key) && level[key].is_array() ? level[key] : empty;
}
}  // namespace

GameObject* LevelBuilder::Load(int number) {
    std::string name = "Levels/Level " + std::to_string(number);
    auto json = Resources::LoadJson(name);
    if (!json) {
        Log::Errorf("[Level] Level {}: \"{}\" is missing or not valid JSON", number, name);
        return nullptr;
    }
    std::string error;
    auto* level = Build(*json, "Level " + std::to_string(number), error);
    if (!level) Log::Errorf("[Level] Level {} is malformed: {}", number, error);
    return level;
}

GameObject* LevelBuilder::Build(const nlohmann::json& level, const std::string& name,
                                std::string& error) {
    // On failure the result is null and `error` is set; on success `error` is left as the caller
    // passed it.
    Reader r;
    if (!level.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    // These checks come first because the code below indexes level["start"] and level["finish"]
    // directly, and a const JSON object must not be indexed with a missing key.
    if (!level.contains("start") || !level["start"].is_object()) r.Fail("it has no start");
    if (!level.contains("finish") || !level["finish"].is_object()) r.Fail("it has no finish");
    if (List(level, "checkpoints").empty()) r.Fail("it has no checkpoints");
    if (List(level, "road").empty()) r.Fail("it has no road");
    if (!r.error.empty()) {
        error = r.error;
        return nullptr;
    }
    // Check every piece before anything is created, so a bad level leaves nothing behind.
    struct BoxPiece {
        Vector3 pos, size;
        Quaternion rot;
        const json* src;
    };
    // Parses one list of boxes. A bad entry is left out and recorded in r, with its index counted
    // from 0, as in "road[2].size must be above zero". An absent list gives an empty vector, which
    // is how ramps, crates and the other optional kinds are left out.
    auto boxes = [&](const char* key) {
        std::vector<BoxPiece> out;
        const auto& list = List(level, key);
        for (size_t i = 0; i < list.size(); ++i) {
            // Keeps a pointer to the source entry, so that the second pass can read extras such as
            // a crate's mass or a fail zone's kind.
            BoxPiece p{{}, {}, {}, &list[i]};
            if (r.Box(list[i], std::string(key) + "[" + std::to_string(i) + "]", p.pos, p.size,
                      p.rot))
                out.push_back(p);
        }
        return out;
    };
    auto road = boxes("road"), ramps = boxes("ramps"), obstacles = boxes("obstacles"),
         crates = boxes("crates"), water = boxes("water"), checkpoints = boxes("checkpoints"),
         fails = boxes("failZones");
    Vector3 startPos, startEuler, finishPos, finishSize;
    Quaternion finishRot;
    // The results are ignored on purpose: r remembers a failure, and the test after the crusher
    // block stops the build.
    r.Vec(level["start"], "position", startPos, "start");
    r.Vec(level["start"], "rotation", startEuler, "start", false);
    r.Box(level["finish"], "finish", finishPos, finishSize, finishRot);
    bool hasCrusher = level.contains("crusher") && level["crusher"].is_object();
    // The initial values are the defaults for absent crusher parts, in the crusher's local space:
    // a trigger of 8 x 4 x 8, a stop of 8 x 1 x 8, and a camera at (9, 7, -9) looking at (0, 2,
    // 0).
    Vector3 cPos, cEuler, tPos, tSize{8, 4, 8}, sPos, sSize{8, 1, 8}, spawn, camPos{9, 7, -9},
        camLook{0, 2, 0};
    if (hasCrusher) {
        const auto& c = level["crusher"];
        r.Vec(c, "position", cPos, "crusher");
        r.Vec(c, "rotation", cEuler, "crusher", false);
        // An absent part keeps its defaults, but a part that is present must give a position. A
        // stop with only a size fails with "crusher.stop.position is missing".
        auto sub = [&](const char* key, Vector3& p, Vector3* s) {
            if (!c.contains(key)) return;
            r.Vec(c[key], "position", p, std::string("crusher.") + key);
            if (s) r.Vec(c[key], "size", *s, std::string("crusher.") + key, false);
        };
        sub("trigger", tPos, &tSize);
        sub("stop", sPos, &sSize);
        sub("spawn", spawn, nullptr);
        sub("camera", camPos, nullptr);
        if (c.contains("camera")) r.Vec(c["camera"], "lookAt", camLook, "crusher.camera", false);
    }
    // The last exit on bad input. Keep new required checks above this point, or a refused level
    // would leave objects behind.
    if (!r.error.empty()) {
        error = r.error;
        return nullptr;
    }

    Engine::BuildScope scope;
    auto* root = GameObject::Create(name);
    auto& rt = root->transform();
    auto group = [&](const char* n) { return &GameObject::Create(n, &rt)->transform(); };

    auto* roadT = group("Road");
    int i = 0;
    for (auto& p : road) {
        auto* g = Piece("Road " + std::to_string(i++), *roadT, p.pos, p.rot);
        g->AddComponent<BoxVisual>()->size = p.size;
        g->GetComponent<BoxVisual>()->color = {0.35f, 0.35f, 0.38f, 1};
        LevelPhysics::AddBox(*g, p.size, LevelPhysics::Kind::Solid);
    }
    i = 0;
    // Ramps share the Road group but have their own numbering and colour.
    for (auto& p : ramps) {
        auto* g = Piece("Ramp " + std::to_string(i++), *roadT, p.pos, p.rot);
        auto* vis = g->AddComponent<BoxVisual>();
        vis->size = p.size;
        vis->color = {0.8f, 0.55f, 0.1f, 1};
        LevelPhysics::AddBox(*g, p.size, LevelPhysics::Kind::Solid);
    }
    auto* obsT = group("Obstacles");
    i = 0;
    for (auto& p : obstacles) {
        auto* g = Piece("Barrier " + std::to_string(i++), *obsT, p.pos, p.rot);
        auto* vis = g->AddComponent<BoxVisual>();
        vis->size = p.size;
        vis->color = {0.8f, 0.1f, 0.1f, 1};
        LevelPhysics::AddBox(*g, p.size, LevelPhysics::Kind::Solid);
    }
    i = 0;
    for (auto& p : crates) {
        auto* g = Piece("Crate " + std::to_string(i++), *obsT, p.pos, p.rot);
        auto* vis = g->AddComponent<BoxVisual>();
        vis->size = p.size;
        vis->color = {0.55f, 0.35f, 0.15f, 1};
        float mass = p.src->value("mass", 25.0f);
        // A mass of 0 or less is replaced by the default, so a loose body is not given a weight of
        // -5, for example.
        LevelPhysics::AddBox(*g, p.size, LevelPhysics::Kind::Loose, mass > 0 ? mass : 25.0f);
    }
    auto* waterT = group("Water");
    i = 0;
    for (auto& p : water) {
        // Water is only drawn: it gets no collider or trigger here, so a vehicle fails in it only
        // if the level also lists a fail zone there.
        auto* g = Piece("Water " + std::to_string(i++), *waterT, p.pos, p.rot);
        auto* vis = g->AddComponent<BoxVisual>();
        vis->size = p.size;
        vis->color = {0.1f, 0.35f, 0.8f, 0.8f};
    }

    // The ground lies under everything, just above the lowest pit's floor; the road stands on
    // pillars down to it, and trees and rocks beside the road show above the lowest quality.
    float ground = 0;
    // The ground starts at 0 and can only go down. A road at y 0 and 1 high asks for 0 - 0.5 - 6 =
    // -6.5; a fail zone at y -10 and 2 high has its top at -9, so the ground ends at -9. Rotation
    // is not taken into account.
    for (auto& p : road) ground = std::min(ground, p.pos.y - p.size.y * 0.5f - 6);
    for (auto& p : fails) ground = std::min(ground, p.pos.y + p.size.y * 0.5f);
    RenderSettings::groundHeight = ground;
    auto* pillarsT = group("Pillars");
    auto* decoT = group("Decoration");
    i = 0;
    for (auto& p : road) {
        float bottom = p.pos.y - p.size.y * 0.5f;
        if (bottom - ground > 0.5f) {
            auto* g = GameObject::Create("Pillar " + std::to_string(i), pillarsT);
            // Centred between the road's underside and the ground: from -0.5 down to -6.5 the
            // pillar is 6 high with its middle at -3.5. Its width is 40% of the road's, at most
            // 2.5.
            g->transform().position({p.pos.x, (bottom + ground) * 0.5f, p.pos.z});
            auto* vis = g->AddComponent<BoxVisual>();
            vis->size = {std::min(2.5f, p.size.x * 0.4f), bottom - ground, 2.5f};
            vis->color = {0.5f, 0.48f, 0.45f, 1};
        }
        Vector3 right = p.rot * Vector3::right(), fwd = p.rot * Vector3::forward();
        // Four pieces of scenery per road piece, even k on the left and odd k on the right. The
        // offsets 10, 20 and so on added to k give each property its own random value; they must
        // stay at least 4 apart, or two properties would share values.
        for (int k = 0; k < 4; ++k) {
            float side = k % 2 ? 1.0f : -1.0f;
            float along = (Hash01(i, k) - 0.5f) * p.size.z;
            // Measured from the road's centre line: half the width, a clear margin of 5, and up to
            // 25 more. For a road 10 wide that is 10 to 35.
            float out = p.size.x * 0.5f + 5 + Hash01(i, k + 10) * 25;
            Vector3 at = p.pos + right * (side * out) + fwd * along;
            at.y = ground;
            auto* g =
                GameObject::Create("Scenery " + std::to_string(i) + "." + std::to_string(k), decoT);
            g->transform().position(at);
            float h = 3 + Hash01(i, k + 20) * 5;
            // About seven in ten become trees, the rest rocks. The height h lies between 3 and 8.
            if (Hash01(i, k + 30) < 0.7f) {
                auto* trunk = g->AddComponent<BoxVisual>();
                trunk->size = {0.5f, h, 0.5f};
                trunk->color = {0.4f, 0.27f, 0.15f, 1};
                // Raised by half its height so that the trunk stands on the ground. With h = 4 the
                // trunk's centre is 2 above the ground and the crown's is 3 above that, so the
                // crown spans 3.6 to 6.4 and overlaps the trunk's top at 4.
                g->transform().position(at + Vector3{0, h * 0.5f, 0});
                auto* crown = GameObject::Create("Crown", &g->transform());
                crown->transform().localPosition({0, h * 0.5f + 1, 0});
                auto* leaves = crown->AddComponent<BoxVisual>();
                leaves->size = {2.6f, 2.8f, 2.6f};
                leaves->color = {0.2f, 0.45f + Hash01(i, k + 40) * 0.2f, 0.15f, 1};
            } else {
                auto* rock = g->AddComponent<BoxVisual>();
                // A rock keeps its centre at ground level, so its lower half is buried.
                rock->size = {h * 0.5f, h * 0.3f, h * 0.4f};
                rock->color = {0.45f, 0.43f, 0.4f, 1};
                g->transform().rotation(Quaternion::Euler(0, Hash01(i, k + 50) * 90, 0));
            }
        }
        ++i;
    }
    // Comes after the loop, because the list of children is taken once. The listener names the
    // children and not the group it sits on, so switching them off leaves the listener itself
    // active.
    auto* deco = decoT->gameObject().AddComponent<QualityListener>();
    deco->onlyActiveThan = Quality::Low;
    for (auto* child : decoT->children())
        deco->activeGameObjects.emplace_back(&child->gameObject());

    auto* start = Piece("StartPoint", rt, startPos, Quaternion::Euler(startEuler));
    start->tag = "StartPoint";

    auto* cpT = group("CheckPoints");
    i = 0;
    for (auto& p : checkpoints) {
        // Numbered from 1, unlike the other pieces. The checkpoints keep the file's order under
        // the one group that LevelControler receives at the end.
        auto* g = Piece("CheckPoint " + std::to_string(++i), *cpT, p.pos, p.rot);
        g->AddComponent<CheckPoint>();
        LevelPhysics::AddBox(*g, p.size, LevelPhysics::Kind::Trigger);
    }

    auto* failT = group("FailZones");
    i = 0;
    for (auto& p : fails) {
        // The kind only goes into the object's name, as in "Fail pit 0"; each zone gets the same
        // trigger component.
        std::string kind = p.src->value("kind", std::string("pit"));
        auto* g = Piece("Fail " + kind + " " + std::to_string(i++), *failT, p.pos, p.rot);
        g->AddComponent<LevelFailTrigger>();
        LevelPhysics::AddBox(*g, p.size, LevelPhysics::Kind::Trigger);
    }

    auto* finish = Piece("Finish", rt, finishPos, finishRot);
    finish->tag = "FinishPoint";
    auto* end = finish->AddComponent<LevelEndTrigger>();
    LevelPhysics::AddBox(*finish, finishSize, LevelPhysics::Kind::Trigger);
    auto* confetti = GameObject::Create("Confetti", &finish->transform());
    auto* burst = confetti->AddComponent<ParticleEffect>();
    burst->playOnAwake = true;
    burst->maxParticles = 160;
    burst->multicolour = true;
    burst->lifetime = 2.5f;
    burst->speed = 9;
    burst->spread = 0.5f;
    burst->size = 0.25f;
    burst->gravity = 0.4f;
    // Left inactive and handed to the end trigger. ParticleEffect::isPlaying also needs an active
    // object, so the burst does not count as playing before it is switched on.
    confetti->SetActive(false);
    end->confetties = confetti;

    // Without a crusher entry the level simply ends at the finish. The parts below are children
    // with local positions, so they move and turn with the crusher.
    if (hasCrusher) {
        auto* crusher = Piece("Crusher", rt, cPos, Quaternion::Euler(cEuler));
        auto& ct = crusher->transform();
        auto* stop = GameObject::Create("Stop", &ct);
        stop->transform().localPosition(sPos);
        auto* stopVis = stop->AddComponent<BoxVisual>();
        stopVis->size = sSize;
        stopVis->color = {0.3f, 0.3f, 0.3f, 1};
        LevelPhysics::AddBox(*stop, sSize, LevelPhysics::Kind::Solid);
        auto* spawnAt = GameObject::Create("Spawn", &ct);
        spawnAt->transform().localPosition(spawn);
        auto* cam = GameObject::Create("Finish Camera", &ct);
        cam->transform().localPosition(camPos);
        cam->AddComponent<Camera>()->depth = 1;
        // LookAt is given a world point, so the local target is converted first. The camera's
        // position has to be set before this, as the direction depends on it.
        cam->transform().LookAt(ct.TransformPoint(camLook));
        // Stays off during the drive. GameManager::FinishCamera takes the pose of the camera it is
        // given as the end of its glide, so the pose set here decides the final view.
        cam->SetActive(false);
        auto* trig = GameObject::Create("Crusher Trigger", &ct);
        trig->transform().localPosition(tPos);
        LevelPhysics::AddBox(*trig, tSize, LevelPhysics::Kind::Trigger);
        auto* saw = trig->AddComponent<LevelCheckSawTrigger>();
        saw->camera = cam;
        saw->objStop = stop;
        saw->spawnPos = spawnAt;
    }

    auto* path = root->AddComponent<LevelPath>();
    for (const auto& p : List(level, "path")) {
        if (!p.is_object()) continue;
        Vector3 v;
        // A separate Reader, because the level is already built: a bad path point is skipped and
        // does not fail the level. A point without a speed gets 0.
        Reader pr;
        if (!pr.Vec(p, "p", v, "path")) continue;
        path->points.push_back({v, p.value("speed", 0.0f)});
    }
    path->timeLimit = level.value("timeLimit", 0.0f);

    // Has to sit on the root, since GameManager::LevelInit looks for it there and treats a level
    // without it as not loaded.
    auto* ctl = root->AddComponent<LevelControler>();
    ctl->checkPoint = &cpT->gameObject();
    return root;
}

}  // namespace wy
