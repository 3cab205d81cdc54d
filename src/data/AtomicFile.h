#pragma once
// Whole-file reads and crash-safe whole-file writes: a write goes to a temporary file beside the
// target, is flushed to disk and then renamed over the target, so the target always holds either
// the old content or the new, never a mix.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace wy {

// Throws std::system_error; the target is untouched when it does.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Throws std::system_error, or std::length_error for a file larger than maxBytes.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t maxBytes);

}  // namespace wy
