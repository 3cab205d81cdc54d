#pragma once
// Files in places a player or another program can reach (the data directory, settings files).
// A read never blocks on a pipe or a device and never takes more than its cap. A write goes to a
// temporary file created exclusively beside its target (so neither a planted link nor a second
// process can redirect or share it), is flushed to disk and renamed over the target, so the
// target holds either the old content or the new. A damaged file is moved aside, never deleted
// and never moved over another file.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

class FileTooLarge : public std::length_error {
  public:
    using std::length_error::length_error;
};

// The content of a regular file. Throws std::system_error (with the errno of the failure; a
// pipe, a device or a folder is refused as "not a regular file"), or FileTooLarge past maxBytes.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t maxBytes);
std::string ReadFileText(const std::filesystem::path& path, size_t maxBytes);

// Replaces the file at `path` (or creates it, mode 0644). Throws std::system_error; the target
// is untouched when it does.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Keeps a damaged file under the name "<path>.unreadable-<UTC time>" (with "-2", "-3", ...
// when that is taken), and each existing companion (path + suffix) beside it as the new name
// + suffix. Moves the names themselves, never what a link points to. The new name, or nullopt
// with `error` when the file could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                               std::initializer_list<const char*> companions,
                                               std::string& error);

// Deletes the temporary files that writes cut short (by a kill or a crash) left in `dir`. Only
// for the one process that holds the directory.
void RemoveLeftoverTemporaries(const std::filesystem::path& dir);

// A plain file name: letters, digits, '.', '_' and '-', and neither "." nor "..".
bool IsPlainFileName(std::string_view name);

}  // namespace wy
