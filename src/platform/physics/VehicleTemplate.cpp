/*
 * Turns a vehicle's JSON text into a checked, shareable template, or into a reason for refusing
 * it. Load finds the file by name and answers from a cache while the file's write time and size
 * are unchanged; otherwise LoadFile reads the text and hands it to Parse. Parse starts from the
 * struct's defaults, lets a Reader overwrite the fields the JSON gives, and then has Validate
 * judge the result as a whole. The cache is shared between callers and is touched only under its
 * mutex.
 */
#include "platform/physics/VehicleTemplate.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/ClassState.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace wy {

namespace {

using json = nlohmann::json;

// Reads fields into a template, remembering the first thing that is wrong.
struct Reader {
    // Empty means nothing has gone wrong so far. Parse reads on after a failure and looks at this
    // once, after the last field.
    std::string error;

    void Fail(std::string what) {
        if (error.empty()) error = std::move(what);
    }
    // A missing key, or a j that is not an object, leaves out as it was, which is how the
    // template's defaults survive. The where prefix only serves the message: "mass" under
    // "chassis" is reported as chassis.mass, and with an empty where just as mass.
    void Num(const json& j, const char* key, float& out, const std::string& where = {}) {
        if (!j.is_object() || !j.contains(key)) return;
        const auto& v = j[key];
        std::string field = where.empty() ? key : where + "." + key;
        if (!v.is_number()) return Fail(field + " must be a number");
        double d = v.get<double>();
        // Both widths are tested because a finite double can be too large for a float: 1e39 passes
        // the first test and turns into infinity in the second.
        if (!std::isfinite(d) || !std::isfinite(static_cast<float>(d)))
            return Fail(field + " must be a finite number");
        out = static_cast<float>(d);
    }
    void Vec(const json& j, const char* key, Vector3& out, const std::string& where = {}) {
        if (!j.is_object() || !j.contains(key)) return;
        const auto& v = j[key];
        std::string field = where.empty() ? key : where + "." + key;
        if (!v.is_array() || v.size() != 3) return Fail(field + " must be three numbers");
        // Gathered here first, so a bad second or third number leaves out untouched instead of
        // half written.
        float c[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!v[i].is_number()) return Fail(field + " must be three numbers");
            double d = v[i].get<double>();
            if (!std::isfinite(d) || !std::isfinite(static_cast<float>(d)))
                return Fail(field + " must be finite");
            c[i] = static_cast<float>(d);
        }
        out = {c[0], c[1], c[2]};
    }
    // Accepts only JSON true and false; a 0 or 1 is refused rather than converted.
    void Bool(const json& j, const char* key, bool& out, const std::string& where) {
        if (!j.is_object() || !j.contains(key)) return;
        if (!j[key].is_boolean()) return Fail(where + "." + key + " must be true or false");
        out = j[key].get<bool>();
    }
    void Str(const json& j, const char* key, std::string& out) {
        if (!j.is_object() || !j.contains(key)) return;
        if (!j[key].is_string()) return Fail(std::string(key) + " must be a text");
        out = j[key].get<std::string>();
    }
    // Fills b over its defaults, so a piece may give just the fields that differ from a 1 by 1 by
    // 1 cube of mass 10.
    void Box(const json& j, VehicleBoxDesc& b, const std::string& where) {
        if (!j.is_object()) return Fail(where + " must be an object");
        Str(j, "name", b.name);
        Vec(j, "position", b.position, where);
        Vec(j, "size", b.size, where);
        Num(j, "mass", b.mass, where);
        Str(j, "mesh", b.mesh);
        // An unnamed box is called after its place in the file, such as parts[0], so Validate's
        // messages can still point at it.
        if (b.name.empty()) b.name = where;
    }
    // A failed box is still appended. That does no harm, because the recorded error makes Parse
    // drop the whole template.
    void Boxes(const json& j, const char* key, std::vector<VehicleBoxDesc>& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_array()) return Fail(std::string(key) + " must be a list");
        for (size_t i = 0; i < j[key].size(); ++i) {
            VehicleBoxDesc b;
            Box(j[key][i], b, std::string(key) + "[" + std::to_string(i) + "]");
            out.push_back(b);
        }
    }
};

}  // namespace

// Gives the first reason found, so the order of the checks decides which message a template with
// several problems gets. It works on the finished values and so also covers defaults the JSON left
// alone: a file without wheels is refused here.
std::string VehicleTemplate::Validate() const {
    // Rejects NaN and infinity as well as zero and negative values.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(mass)) return "mass must be above zero";
    if (!positive(chassisSize.x) || !positive(chassisSize.y) || !positive(chassisSize.z))
        return "chassis size must be above zero on every axis";
    if (wheels.empty()) return "it has no wheels";
    // One driven wheel among them all is enough.
    bool driven = false;
    for (const auto& w : wheels) {
        if (!positive(w.radius)) return "wheel " + w.name + " needs a radius above zero";
        if (!positive(w.width)) return "wheel " + w.name + " needs a width above zero";
        if (!positive(w.mass)) return "wheel " + w.name + " needs a mass above zero";
        driven = driven || w.drive;
    }
    if (!driven) return "no wheel is driven";
    if (!positive(topSpeed)) return "top speed must be above zero";
    if (!positive(engineForce)) return "engine force must be above zero";
    if (!positive(suspension.restLength) || !positive(suspension.stiffness))
        return "suspension needs a rest length and a stiffness above zero";
    // Zero is allowed for these, unlike the values above: a boostCapacity of 0 passes.
    if (brakeForce < 0 || handbrakeForce < 0 || boostCapacity < 0 || boostDrain < 0 ||
        boostRefill < 0)
        return "brake and boost values must not be negative";
    // Parts and armour pieces need a mass because they can come off; the boxes in meshes are not
    // checked for one.
    for (const auto& p : parts)
        if (!positive(p.mass)) return "part " + p.name + " needs a mass above zero";
    for (const auto& a : armour)
        for (const auto& p : a.pieces)
            if (!positive(p.mass)) return "armour piece " + p.name + " needs a mass above zero";
    return {};
}

std::optional<VehicleTemplate> VehicleTemplate::Parse(std::string_view text, std::string& error,
                                                      std::string_view fallbackName) {
    // The final false turns exceptions off, so malformed text comes back as a discarded value and
    // is refused below along with valid JSON that is not an object.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    VehicleTemplate t;
    // Set before the fields are read, so a "name" in the JSON replaces it and a missing one leaves
    // it standing.
    t.name = std::string(fallbackName);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    Reader r;
    r.Str(j, "name", t.name);
    if (j.contains("chassis")) {
        const auto& c = j["chassis"];
        r.Vec(c, "size", t.chassisSize, "chassis");
        r.Vec(c, "center", t.chassisCenter, "chassis");
        r.Num(c, "mass", t.mass, "chassis");
        r.Num(c, "linearDrag", t.linearDrag, "chassis");
        r.Num(c, "angularDrag", t.angularDrag, "chassis");
    }
    // Read after chassis.mass, so the top-level value wins: with 1000 in the chassis and 1500
    // here, the vehicle weighs 1500.
    r.Num(j, "mass", t.mass);
    if (j.contains("wheels")) {
        if (!j["wheels"].is_array())
            r.Fail("wheels must be a list");
        else
            for (size_t i = 0; i < j["wheels"].size(); ++i) {
                const auto& w = j["wheels"][i];
                std::string where = "wheels[" + std::to_string(i) + "]";
                VehicleWheelDesc s;
                if (!w.is_object()) {
                    r.Fail(where + " must be an object");
                    // Ends the wheel list early; the failure just recorded already settles that
                    // the template is refused.
                    break;
                }
                r.Str(w, "name", s.name);
                // An unnamed wheel takes its index as its name, so the first becomes "0".
                if (s.name.empty()) s.name = std::to_string(i);
                r.Vec(w, "position", s.position, where);
                r.Num(w, "radius", s.radius, where);
                r.Num(w, "width", s.width, where);
                r.Num(w, "mass", s.mass, where);
                r.Bool(w, "steer", s.steer, where);
                r.Bool(w, "drive", s.drive, where);
                r.Bool(w, "handbrake", s.handbrake, where);
                t.wheels.push_back(s);
            }
    }
    if (j.contains("suspension")) {
        const auto& s = j["suspension"];
        auto& o = t.suspension;
        r.Num(s, "restLength", o.restLength, "suspension");
        r.Num(s, "travel", o.travel, "suspension");
        r.Num(s, "stiffness", o.stiffness, "suspension");
        r.Num(s, "compression", o.compression, "suspension");
        r.Num(s, "relaxation", o.relaxation, "suspension");
        r.Num(s, "maxForce", o.maxForce, "suspension");
        r.Num(s, "friction", o.friction, "suspension");
        r.Num(s, "rollInfluence", o.rollInfluence, "suspension");
    }
    if (j.contains("engine")) {
        const auto& e = j["engine"];
        r.Num(e, "force", t.engineForce, "engine");
        r.Num(e, "reverseForce", t.reverseForce, "engine");
        r.Num(e, "reverseTopSpeed", t.reverseTopSpeed, "engine");
        r.Num(e, "rollingResistance", t.rollingResistance, "engine");
    }
    if (j.contains("brakes")) {
        r.Num(j["brakes"], "force", t.brakeForce, "brakes");
        r.Num(j["brakes"], "handbrake", t.handbrakeForce, "brakes");
    }
    if (j.contains("steering")) {
        const auto& s = j["steering"];
        r.Num(s, "maxAngle", t.maxSteerAngle, "steering");
        r.Num(s, "highSpeedFactor", t.highSpeedSteerFactor, "steering");
        r.Num(s, "speed", t.steerSpeed, "steering");
    }
    r.Num(j, "topSpeed", t.topSpeed);
    if (j.contains("paint")) {
        // Starts from the current paint, so when the key is missing or malformed the range check
        // below sees the default and adds no complaint of its own. Alpha is not read from the file
        // and is set to 1.
        Vector3 c{t.paint.r, t.paint.g, t.paint.b};
        r.Vec(j, "paint", c, "");
        if (c.x < 0 || c.y < 0 || c.z < 0 || c.x > 1 || c.y > 1 || c.z > 1)
            r.Fail("paint must be three numbers from 0 to 1");
        t.paint = {c.x, c.y, c.z, 1};
    }
    if (j.contains("boost")) {
        const auto& b = j["boost"];
        r.Num(b, "capacity", t.boostCapacity, "boost");
        r.Num(b, "drain", t.boostDrain, "boost");
        r.Num(b, "refill", t.boostRefill, "boost");
        r.Num(b, "topSpeedFactor", t.boostTopSpeedFactor, "boost");
        r.Num(b, "forceFactor", t.boostForceFactor, "boost");
    }
    r.Boxes(j, "parts", t.parts);
    r.Boxes(j, "meshes", t.meshes);
    if (j.contains("armour")) {
        if (!j["armour"].is_array())
            r.Fail("armour must be a list");
        else
            for (size_t i = 0; i < j["armour"].size(); ++i) {
                const auto& a = j["armour"][i];
                VehicleArmourDesc desc;
                // The default name counts from one, so entry 0 is "Armour 1".
                desc.name = "Armour " + std::to_string(i + 1);
                if (a.is_object()) {
                    r.Str(a, "name", desc.name);
                    if (a.contains("pieces") && a["pieces"].is_array()) {
                        for (size_t k = 0; k < a["pieces"].size(); ++k) {
                            VehicleBoxDesc b;
                            r.Box(a["pieces"][k], b,
                                  "armour[" + std::to_string(i) + "].pieces[" + std::to_string(k) +
                                      "]");
                            desc.pieces.push_back(b);
                        }
                    }
                } else {
                    r.Fail("armour[" + std::to_string(i) + "] must be an object");
                }
                // An entry without pieces is still added, since its position in the list is its
                // upgrade level; skipping it would move the later ones down a level.
                t.armour.push_back(desc);
            }
    }
    if (j.contains("deformation")) {
        const auto& d = j["deformation"];
        r.Num(d, "radius", t.deformRadius, "deformation");
        r.Num(d, "perImpulse", t.deformPerImpulse, "deformation");
        r.Num(d, "max", t.maxDeform, "deformation");
    }
    // Reader errors come before Validate because a field that failed to read still holds its
    // default. If wheels is not a list, the author is told so, not that the vehicle has no wheels.
    if (!r.error.empty()) {
        error = r.error;
        return std::nullopt;
    }
    if (auto why = t.Validate(); !why.empty()) {
        error = why;
        return std::nullopt;
    }
    return t;
}

// The file's stem serves as the fallback name, so Truck.json gives "Truck". Every refusal is
// logged here, and the reason is also copied to errorOut when the caller passed one.
std::shared_ptr<const VehicleTemplate> VehicleTemplate::LoadFile(const std::filesystem::path& path,
                                                                 std::string* errorOut) {
    std::string name = path.stem().string();
    std::string error;
    std::optional<VehicleTemplate> t;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be queried is reported as not
    // found.
    if (!std::filesystem::exists(path, ec)) {
        error = "file not found";
    } else if (auto text = ReadTextFile(path, &error)) {
        t = Parse(*text, error, name);
    }
    if (!t) {
        Log::Errorf("[Vehicle] Template \"{}\" refused: {}", name, error);
        if (errorOut) *errorOut = error;
        return nullptr;
    }
    return std::make_shared<const VehicleTemplate>(std::move(*t));
}

namespace {
// Parsed templates by file: each is read once and shared for as long as its file stays as it was.
struct CachedTemplate {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    std::shared_ptr<const VehicleTemplate> tpl;
};
// Guards g_cache. It is held for the lookup and the store but not while a file is read, so two
// threads may parse the same file at once; the later store then replaces the earlier one.
std::mutex g_cacheMutex;
std::unordered_map<std::string, CachedTemplate> g_cache;
// Emptying the cache drops only its own references; a template a vehicle still holds lives on
// through its shared_ptr.
const ClassState g_cacheState([] {
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
});
}  // namespace

std::shared_ptr<const VehicleTemplate> VehicleTemplate::Load(std::string_view name) {
    const auto found = Resources::Find("Vehicles/" + std::string(name), ".json");
    if (!found) {
        Log::Errorf("[Vehicle] Template \"{}\" refused: file not found", name);
        return nullptr;
    }
    const auto& path = *found;
    // Two codes, because a file_size that succeeds would clear an error left by last_write_time.
    std::error_code ec, sizeError;
    // Both values are taken before the file is read. If it is rewritten during the load, the entry
    // keeps the older stamp, so the next Load sees a difference and reads again.
    const auto written = std::filesystem::last_write_time(path, ec);
    const auto size = std::filesystem::file_size(path, sizeError);
    if (ec || sizeError) return LoadFile(path);  // logs why it cannot be read
    const std::string key = path.string();
    {
        std::lock_guard lock(g_cacheMutex);
        // Either value differing counts as a change, so an edit that keeps the size is noticed by
        // its time, and the reverse.
        if (auto it = g_cache.find(key);
            it != g_cache.end() && it->second.written == written && it->second.size == size)
            return it->second.tpl;
    }
    auto tpl = LoadFile(path);
    // A refused template is not stored, so each further Load tries the file again and logs the
    // reason again. Storing under an existing key replaces the outdated entry.
    if (tpl) {
        std::lock_guard lock(g_cacheMutex);
        g_cache[key] = {written, size, tpl};
    }
    return tpl;
}

}  // namespace wy
