#pragma once
// Writing and reading small files in a test's temporary folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace wy::test {

// Writes `bytes` to dir/relative, creating its folders; returns the file.
inline std::filesystem::path WriteFile(const std::filesystem::path& dir,
                                       const std::filesystem::path& relative,
                                       std::string_view bytes) {
    auto file = dir / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    return file;
}

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace wy::test
