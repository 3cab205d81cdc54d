#pragma once
// The test harness: a fresh runtime on the simulated clock, a temporary data directory and the
// captured log, with helpers that run frames. Every class's statics go back to their first
// values before and after each test (ClassState).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace wy::test {

// A directory under the system temp dir, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// A full disk, as far as this process can tell: no file may grow past `bytes` (the write that
// would fails with EFBIG) while the object lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long savedLimit_;
    void (*savedHandler_)(int);
};

// The source tree's assets folder (tests read authored content from there).
std::filesystem::path AssetsDir();
std::filesystem::path SourceDir();

class Harness : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void RunFrames(int n) { Engine::RunFrames(n); }
    // Runs frames until `seconds` of unscaled time have passed.
    void RunFor(double seconds);
    // Runs frames until pred holds; false when `limitSeconds` of unscaled time pass first.
    bool RunUntil(const std::function<bool()>& pred, double limitSeconds = 60);

    TempDir dataDir;
    LogCapture log;
};

}  // namespace wy::test
