// The game run inside the test process: two runs play the same game (nothing one run leaves in
// class-wide state changes the next; the test harness and the balance lab rely on it), and a
// headless run never loads the window and audio library or the HTTP client.

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

nlohmann::json PlayOnce(const test::TempDir& dir, const std::string& name) {
    const std::string data = dir.str() + "/" + name;
    const std::string summary = data + ".json";
    std::vector<std::string> args = {"wreckyard", "--headless",  "--autoplay", "--levels",
                                     "1-2",       "--data-dir",  data,         "--summary",
                                     summary,     "--log-level", "off"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(RunApp(static_cast<int>(argv.size()), argv.data()), 0);
    std::ifstream in(summary);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(InProcess, ASecondRunPlaysTheSameGame) {
    test::TempDir dir;
    const auto first = PlayOnce(dir, "first");
    const auto second = PlayOnce(dir, "second");
    ASSERT_TRUE(first.is_object());
    ASSERT_TRUE(second.is_object());
    EXPECT_EQ(first["levels_completed"], 2);
    for (const char* key : {"frames", "coins", "game_seconds", "levels_completed", "level_open"})
        EXPECT_EQ(second[key], first[key]) << key;
    EXPECT_EQ(second["ads"], first["ads"]);
}

bool Loaded(const char* library) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

TEST(InProcess, AHeadlessRunLoadsTheWindowLibraryAndTheHttpClientOnlyWhenCalled) {
    test::TempDir dir;
    ASSERT_TRUE(PlayOnce(dir, "run").is_object());
    EXPECT_FALSE(Loaded("libSDL2-2.0.so.0"));
    EXPECT_FALSE(Loaded("libcurl.so.4"));
    ASSERT_NE(SDL_GetError(), nullptr);  // the first call opens it
    EXPECT_TRUE(Loaded("libSDL2-2.0.so.0"));
}

}  // namespace
}  // namespace wy
