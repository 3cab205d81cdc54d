#pragma once
// Authored content under the assets folder, addressed by resource path without extension:
// "Levels/Level 3" is assets/Levels/Level 3.json. Missing or unreadable resources give nothing
// and a log line naming the path, never a crash. Paths that would leave the assets folder
// (absolute, or with "..") are refused.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace wy {

class Resources {
  public:
    // Uses `root` as the assets folder from now on.
    static void SetRoot(const std::filesystem::path& root);
    // Forgets SetRoot: the next use finds the default again.
    static void ResetRoot();
    // The assets folder: the one set, else $WY_ASSETS, else the first "assets" folder (holding
    // settings/default.json) in the executable's folder or one above it, then the same from the
    // current directory, else ./assets.
    static std::filesystem::path Root();

    // The file of a resource: `path` + `extension` under the root, nullopt when the path is
    // refused (logged) or the file does not exist (quietly).
    static std::optional<std::filesystem::path> Find(std::string_view path,
                                                     std::string_view extension);

    static std::optional<nlohmann::json> LoadJson(std::string_view path);
    static std::optional<std::string> LoadText(std::string_view path);  // path + ".txt"
    // Raw bytes of a file named with its extension ("Sounds/click.wav").
    static std::optional<std::string> LoadBytes(std::string_view fileWithExtension);
    // True when a file or folder of that name exists, with or without an extension.
    static bool Exists(std::string_view path);
    // Names (with extension, sorted) of the files directly in a folder; empty and a warning
    // when there is no such folder.
    static std::vector<std::string> List(std::string_view folder);

    // A typed record read from path + ".json" through nlohmann's from_json; null when missing,
    // malformed, or when the JSON does not fit the record (logged).
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path) {
        auto json = LoadJson(path);
        if (!json) return nullptr;
        try {
            return std::make_shared<T>(json->template get<T>());
        } catch (const std::exception& e) {
            Log::Errorf("[Resources] {}.json does not fit its record: {}", path, e.what());
            return nullptr;
        }
    }
};

}  // namespace wy
