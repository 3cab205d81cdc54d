// The game run inside the test process: two runs play the same game (nothing one run leaves in
// class-wide state changes the next; the test harness and the balance lab rely on it), and a
// headless run never loads the window and audio library, the drawing, font and image libraries
// or the HTTP client.

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

int RunGame(std::vector<std::string> args) {
    args.insert(args.begin(), "wreckyard");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return RunApp(static_cast<int>(argv.size()), argv.data());
}

nlohmann::json ReadJson(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

nlohmann::json PlayOnce(const test::TempDir& dir, const std::string& name) {
    const std::string data = dir.str() + "/" + name;
    const std::string summary = data + ".json";
    EXPECT_EQ(RunGame({"--headless", "--autoplay", "--levels", "1-2", "--data-dir", data,
                       "--summary", summary, "--log-level", "off"}),
              0);
    return ReadJson(summary);
}

bool Loaded(const char* library) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// In a process of its own (the test program started again for this test alone), so that what
// other tests of this process loaded (a run that draws loads the drawing libraries for good)
// cannot be taken for the run's doing, whatever order the tests run in.
TEST(InProcess, AHeadlessRunLoadsNoWindowDrawingOrHttpLibraryUntilOneIsCalled) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int wrong = 0;
            auto expect = [&](bool ok, const std::string& what) {
                if (ok) return;
                std::fprintf(stderr, "%s\n", what.c_str());
                ++wrong;
            };
            {
                test::TempDir dir;
                const std::string data = dir.str() + "/data";
                expect(RunGame({"--headless", "--autoplay", "--levels", "1-2", "--data-dir", data,
                                "--log-level", "off"}) == 0,
                       "the run failed");
            }
            for (const char* library :
                 {"libSDL2-2.0.so.0", "libcurl.so.4", "libepoxy.so.0", "libEGL.so.1",
                  "libfreetype.so.6", "libharfbuzz.so.0", "libfontconfig.so.1", "libstb.so.0"})
                expect(!Loaded(library), std::string(library) + " is loaded after the run");
            // The first call opens each.
            SDL_GetError();
            expect(Loaded("libSDL2-2.0.so.0"), "SDL_GetError did not load SDL");
            eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
            expect(Loaded("libepoxy.so.0"), "eglQueryString did not load epoxy");
            FT_Library fonts = nullptr;
            const bool fontsOpen = FT_Init_FreeType(&fonts) == 0;
            expect(fontsOpen && Loaded("libfreetype.so.6"),
                   "FT_Init_FreeType did not load FreeType");
            if (fontsOpen) FT_Done_FreeType(fonts);
            std::fflush(stderr);
            std::_Exit(wrong);
        },
        testing::ExitedWithCode(0), "");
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

// The display sets the screen's size before the run starts; starting from fresh class-wide state
// must not undo that (the interface would be laid out for another screen than the one drawn,
// and pointers would miss what they point at).
TEST(InProcess, ARunLaysItsInterfaceOutForTheScreenItDraws) {
    test::TempDir dir;
    const std::string dump = dir.str() + "/ui.json";
    ASSERT_EQ(RunGame({"--headless", "--frames", "5", "--screenshot", dir.str() + "/shot.png",
                       "--size", "300x620", "--dump-ui", dump, "--data-dir", dir.str() + "/data",
                       "--log-level", "off"}),
              0);
    const auto tree = ReadJson(dump);
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree["screen"]["w"], 300);
    EXPECT_EQ(tree["screen"]["h"], 620);
}

}  // namespace
}  // namespace wy
