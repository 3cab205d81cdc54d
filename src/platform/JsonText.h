#pragma once
// Reading JSON files with errors a person can act on: the file and the line and column.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wy {

struct JsonParse {
    std::optional<nlohmann::json> value;
    // When value is empty: "line L, column C: reason", or why the file could not be read.
    std::string error;
    bool unreadable = false;  // the file exists but could not be read
};

// Parses text as strict JSON (no comments, no trailing commas).
JsonParse ParseJsonText(std::string_view text);

// Authored files are far smaller; a larger one is refused rather than read whole.
constexpr size_t kMaxResourceBytes = 64u << 20;

// Reads and parses a file. `missing` is set when the file does not exist.
JsonParse ReadJsonFile(const std::filesystem::path& file, bool* missing = nullptr,
                       size_t maxBytes = kMaxResourceBytes);

// Reads a whole regular file of at most maxBytes; nullopt (and `error`) when it cannot be read
// (a pipe or a device is refused, never waited on).
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* error,
                                        size_t maxBytes = kMaxResourceBytes);

}  // namespace wy
