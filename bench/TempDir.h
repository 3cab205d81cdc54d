#pragma once
// A directory of the benchmark's own, made fresh under `base` (the system's temporary folder by
// default) and removed with everything in it when it goes: two benchmark programs run at once
// never share files.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace wy::bench {

class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "wy-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the directory could not be made.
    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

  private:
    std::filesystem::path path_;
};

}  // namespace wy::bench
