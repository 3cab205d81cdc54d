/*
 * Maps resource paths to files below one assets root, which is found on first use and then kept
 * under a mutex. Each public call that takes a path runs it through Check before it touches the
 * disk, then joins it to Root(). The loaders go on through Find and turn a missing or unreadable
 * file into a log line and an empty result. Filesystem queries take an error_code, so a failed
 * query reads as "not there" instead of throwing.
 */
#include "platform/Resources.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/JsonText.h"

namespace wy {
namespace {

namespace fs = std::filesystem;

struct State {
    std::mutex mutex;
    std::optional<fs::path> root;
};

State& S() {
    // Never deleted, so resources can still be looked up while other static objects are being
    // destroyed.
    static State* s = new State;
    return *s;
}

// Follows Linux's link to the running binary. On failure the empty path makes SearchUp give up at
// once, and the search moves on to the current directory.
fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::optional<fs::path> SearchUp(fs::path dir) {
    std::error_code ec;
    // Looks in at most eight folders, the starting one included.
    for (int depth = 0; depth < 8 && !dir.empty(); ++depth) {
        fs::path candidate = dir / "assets";
        // The settings file must be there too, so an unrelated folder named "assets" on the way up
        // is passed over.
        if (fs::is_regular_file(candidate / "settings" / "default.json", ec)) return candidate;
        // The parent of the filesystem root is the root itself, which would otherwise be searched
        // again and again.
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

fs::path FindDefaultRoot() {
    // An empty variable counts as unset. A set one is taken as it is, without looking for the
    // settings file.
    if (const char* env = std::getenv("WY_ASSETS"); env && *env) return env;
    if (auto found = SearchUp(ExecutableDir())) return *found;
    std::error_code ec;
    if (auto found = SearchUp(fs::current_path(ec))) return *found;
    return "assets";
}

// A resource path must stay inside the root: relative, no "..", no NUL.
bool Allowed(std::string_view path) {
    // System calls stop at a NUL, so the file opened would differ from the path checked.
    if (path.find('\0') != std::string_view::npos) return false;
    fs::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Compares whole path components: "a..b" passes, while "x/../y" is refused although it would
    // end up inside the root.
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

bool Check(std::string_view path) {
    if (Allowed(path)) return true;
    Log::Errorf("[Resources] Refused resource path \"{}\": it leaves the assets folder", path);
    return false;
}

}  // namespace

void Resources::SetRoot(const fs::path& root) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.root = root;
}

void Resources::ResetRoot() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.root.reset();
}

fs::path Resources::Root() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The result is kept, so later changes to WY_ASSETS or the current directory have no effect
    // until ResetRoot().
    if (!s.root) s.root = FindDefaultRoot();
    return *s.root;
}

std::optional<fs::path> Resources::Find(std::string_view path, std::string_view extension) {
    if (!Check(path)) return std::nullopt;
    // The extension is appended as text, not swapped in, so "v1.2" with ".json" becomes
    // "v1.2.json".
    fs::path file = Root() / (std::string(path) + std::string(extension));
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    // Find checks again, but checking here first logs a refused path once and keeps the "Missing
    // resource" warning for paths that were allowed.
    if (!Check(path)) return std::nullopt;
    auto file = Find(path, ".json");
    if (!file) {
        Log::Warningf("[Resources] Missing resource \"{}\" (no file {})", path,
                      (Root() / (std::string(path) + ".json")).string());
        return std::nullopt;
    }
    JsonParse p = ReadJsonFile(*file);
    if (!p.value) {
        if (p.unreadable)
            Log::Errorf("[Resources] Cannot read {}: {}", file->string(), p.error);
        else
            Log::Errorf("[Resources] {} does not parse: {}", file->string(), p.error);
        return std::nullopt;
    }
    return std::move(p.value);
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    if (!Check(path)) return std::nullopt;
    auto file = Find(path, ".txt");
    if (!file) {
        Log::Warningf("[Resources] Missing resource \"{}\" (no file {})", path,
                      (Root() / (std::string(path) + ".txt")).string());
        return std::nullopt;
    }
    std::string error;
    auto text = ReadTextFile(*file, &error);
    if (!text) Log::Errorf("[Resources] Cannot read {}: {}", file->string(), error);
    return text;
}

std::optional<std::string> Resources::LoadBytes(std::string_view fileWithExtension) {
    if (!Check(fileWithExtension)) return std::nullopt;
    auto file = Find(fileWithExtension, "");
    if (!file) {
        Log::Warningf("[Resources] Missing resource \"{}\" (no file {})", fileWithExtension,
                      (Root() / std::string(fileWithExtension)).string());
        return std::nullopt;
    }
    std::string error;
    auto bytes = ReadTextFile(*file, &error);
    if (!bytes) Log::Errorf("[Resources] Cannot read {}: {}", file->string(), error);
    return bytes;
}

bool Resources::Exists(std::string_view path) {
    if (!Check(path)) return false;
    const fs::path full = Root() / std::string(path);
    std::error_code ec;
    if (fs::exists(full, ec)) return true;
    // Without an extension: any file in the folder whose name is `path` plus an extension.
    const std::string name = full.filename().string();
    for (fs::directory_iterator it(full.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path& entry = it->path();
        // stem() drops only the last extension: "click" matches "click.wav" but not
        // "click.tar.gz".
        if (entry.stem() == name && entry.has_extension() && it->is_regular_file(ec)) return true;
    }
    return false;
}

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> names;
    if (!Check(folder)) return names;
    const fs::path dir = Root() / std::string(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        Log::Warningf("[Resources] Missing resource folder \"{}\" (no folder {})", folder,
                      dir.string());
        return names;
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Skips subfolders and names that start with a dot.
        if (!name.empty() && name[0] != '.' && it->is_regular_file(ec)) names.push_back(name);
    }
    // Directory order is unspecified, so sorting keeps the result the same between machines.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace wy
