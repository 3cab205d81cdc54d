/*
 * Keeps one JSON tree behind a mutex and answers look-ups by dotted path. Loading reads and checks
 * the files into local trees without the lock, then replaces or merges the shared tree under it,
 * so a failing file changes nothing and readers never see a half-merged tree. The typed getters
 * share one routine that finds the node, tests its kind and converts it. Results are copies,
 * because a pointer into the tree is good only while the lock is held.
 */
#include "platform/Settings.h"

#include <limits>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace wy {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct State {
    std::mutex mutex;
    json root = json::object();
};

State& S() {
    // Never freed, so settings can still be read from destructors that run at exit.
    static State* s = new State;
    return *s;
}

// The parts are views into the caller's text, which must outlive them. "a.b" gives "a" and "b",
// and "a..b" has an empty part in the middle. A key that itself contains a dot cannot be reached.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t dot = path.find('.');
        parts.push_back(path.substr(0, dot));
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return parts;
}

// The caller must hold the mutex for as long as it uses the result. Only objects are entered, so a
// path that leads through an array finds nothing.
const json* Find(const json& root, std::string_view path) {
    const json* node = &root;
    for (auto part : Split(path)) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

// Settings are a few kilobytes; a larger file is a mistake, not something to read whole.
constexpr size_t kMaxSettingsBytes = 1u << 20;

// Reads one layer: it must parse and hold an object.
std::optional<std::string> ReadLayer(const fs::path& file, json& out) {
    bool missing = false;
    JsonParse p = ReadJsonFile(file, &missing, kMaxSettingsBytes);
    if (missing) return "Settings file " + file.string() + " not found";
    if (p.unreadable) return "Settings file " + file.string() + " cannot be read: " + p.error;
    if (!p.value) return "Settings file " + file.string() + " does not parse: " + p.error;
    if (!p.value->is_object())
        return "Settings file " + file.string() + " must hold a JSON object, not " +
               std::string(p.value->type_name());
    // Written only on success, so a rejected file leaves the caller's tree untouched.
    out = std::move(*p.value);
    return std::nullopt;
}

// The value at `path` when it has the wanted kind; a warning when it is there with another kind.
template <typename T, typename Pred>
T Typed(std::string_view path, T defaultValue, const char* kind, Pred accept) {
    auto& s = S();
    // Held to the end, as the node points into the shared tree. The mutex is not recursive, so
    // nothing called from here may read settings.
    std::lock_guard lock(s.mutex);
    const json* node = Find(s.root, path);
    if (!node) return defaultValue;
    if (accept(*node)) return node->get<T>();
    std::string shown = node->dump();
    // Keeps long values out of the log by naming only their type.
    if (shown.size() > 40) shown = std::string("a ") + node->type_name();
    Log::Warningf("[Settings] {} holds {} where {} is expected; using the default", path, shown,
                  kind);
    return defaultValue;
}

}  // namespace

// Merging {"a": {"x": 5}} over {"a": {"x": 1, "y": 2}} gives x 5 and keeps y 2. A null in the
// overlay is stored as a value; it does not remove the key.
void Settings::DeepMerge(json& base, const json& overlay) {
    if (!base.is_object() || !overlay.is_object()) {
        base = overlay;
        return;
    }
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        auto found = base.find(it.key());
        if (found != base.end() && found->is_object() && it.value().is_object())
            DeepMerge(*found, it.value());
        else
            base[it.key()] = it.value();
    }
}

std::optional<std::string> Settings::LoadLayers(const fs::path& defaults, const fs::path& dataDir,
                                                const fs::path& overrideFile) {
    json merged;
    if (auto err = ReadLayer(defaults, merged)) return err;
    if (!dataDir.empty()) {
        fs::path user = dataDir / "settings.json";
        std::error_code ec;
        // With the error code this does not throw; a path that cannot be examined counts as absent
        // and the layer is skipped.
        if (fs::exists(user, ec)) {
            json layer;
            if (auto err = ReadLayer(user, layer)) return err;
            DeepMerge(merged, layer);
        }
    }
    if (!overrideFile.empty()) {
        json layer;
        if (auto err = ReadLayer(overrideFile, layer)) return err;
        DeepMerge(merged, layer);
    }
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.root = std::move(merged);
    return std::nullopt;
}

std::optional<std::string> Settings::Load(const fs::path& dataDir, const fs::path& overrideFile) {
    return LoadLayers(Resources::Root() / "settings" / "default.json", dataDir, overrideFile);
}

std::optional<std::string> Settings::MergeFile(const fs::path& file) {
    json layer;
    if (auto err = ReadLayer(file, layer)) return err;
    auto& s = S();
    std::lock_guard lock(s.mutex);
    DeepMerge(s.root, layer);
    return std::nullopt;
}

std::string Settings::GetString(std::string_view path, std::string_view defaultValue) {
    return Typed<std::string>(path, std::string(defaultValue), "a string",
                              [](const json& j) { return j.is_string(); });
}

int Settings::GetInt(std::string_view path, int defaultValue) {
    return Typed<int>(path, defaultValue, "an integer", [](const json& j) {
        // Unsigned values are tested first because is_number_integer accepts them too, and one
        // above the int64_t range would turn negative in the signed test. 3000000000 fails here
        // and gives the default instead of wrapping; 5.0 is a float and gives the default as well.
        if (j.is_number_unsigned())
            return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        }
        return false;
    });
}

double Settings::GetDouble(std::string_view path, double defaultValue) {
    // Integers pass too, so a setting written as 1 reads as 1.0.
    return Typed<double>(path, defaultValue, "a number",
                         [](const json& j) { return j.is_number(); });
}

bool Settings::GetBool(std::string_view path, bool defaultValue) {
    return Typed<bool>(path, defaultValue, "true or false",
                       [](const json& j) { return j.is_boolean(); });
}

std::optional<json> Settings::Get(std::string_view path) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    const json* node = Find(s.root, path);
    if (!node) return std::nullopt;
    return *node;
}

bool Settings::Has(std::string_view path) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // A key holding null counts as present.
    return Find(s.root, path) != nullptr;
}

void Settings::Set(std::string_view path, json value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    json* node = &s.root;
    for (auto part : Split(path)) {
        // A plain value in the way is lost: setting "a.b" while "a" is 5 turns "a" into an object
        // holding only "b". The value at the end of the path is replaced whole, not merged.
        if (!node->is_object()) *node = json::object();
        node = &(*node)[std::string(part)];
    }
    *node = std::move(value);
}

json Settings::All() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.root;
}

void Settings::Clear() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.root = json::object();
}

}  // namespace wy
