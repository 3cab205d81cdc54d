#pragma once
// Layered JSON settings: the defaults in assets/settings/default.json, overridden by
// DATA_DIR/settings.json, then by the file given with --settings. Objects merge key by key at
// every depth; any other value (arrays included) replaces the one below it.
//
// Values are read by dotted path ("sdk.admob.fill_rate") with a typed default: a missing path
// gives the default quietly, a value of the wrong type gives the default and a warning.
// Thread-safe.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wy {

class Settings {
  public:
    // Replaces the settings by the layers: `defaults` (required), DATA_DIR/settings.json when
    // dataDir is set and the file exists, and `overrideFile` (required when set). Returns the
    // error to print before stopping, naming the file and the line and column; the settings are
    // left unchanged then.
    static std::optional<std::string> LoadLayers(const std::filesystem::path& defaults,
                                                 const std::filesystem::path& dataDir,
                                                 const std::filesystem::path& overrideFile = {});
    // The same with the defaults from the resources root (Resources::Root()/settings/default.json).
    static std::optional<std::string> Load(const std::filesystem::path& dataDir,
                                           const std::filesystem::path& overrideFile = {});
    // Merges one more file over the current settings.
    static std::optional<std::string> MergeFile(const std::filesystem::path& file);

    static std::string GetString(std::string_view path, std::string_view defaultValue = "");
    static int GetInt(std::string_view path, int defaultValue = 0);
    static double GetDouble(std::string_view path, double defaultValue = 0.0);
    static bool GetBool(std::string_view path, bool defaultValue = false);
    // The node at the path (a copy), nullopt when there is none.
    static std::optional<nlohmann::json> Get(std::string_view path);
    static bool Has(std::string_view path);

    // Sets a value, creating the objects on the way (tests, tools).
    static void Set(std::string_view path, nlohmann::json value);
    // The whole merged tree (a copy).
    static nlohmann::json All();
    static void Clear();

    // Merges `overlay` into `base` as the layers do.
    static void DeepMerge(nlohmann::json& base, const nlohmann::json& overlay);
};

}  // namespace wy
