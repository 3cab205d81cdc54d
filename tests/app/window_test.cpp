// The game in a real window: a private X server, the bot driving level 1 on the paced clock.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Graphics.h"
#include "platform/physics/VehicleTemplate.h"
#include "testkit/Harness.h"
#include "testkit/Xvfb.h"

namespace wy {
namespace {

int RunGame(const std::string& cmd, const test::TempDir& dir, std::string& err) {
    std::string errFile = dir.str() + "/stderr.txt";
    int rc = std::system((cmd + " 2>" + errFile).c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    return WEXITSTATUS(rc);
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Pixels whose hue and saturation are the paint's, at any brightness the lighting gives them.
int PaintPixels(const Texture2D& shot, Color paint, int x0, int y0, int x1, int y1) {
    float pm = std::max({paint.r, paint.g, paint.b});
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = shot.GetPixel(x, y);
            float m = std::max({c.r, c.g, c.b});
            if (m < 0.12f) continue;
            float d = std::fabs(c.r / m - paint.r / pm) + std::fabs(c.g / m - paint.g / pm) +
                      std::fabs(c.b / m - paint.b / pm);
            if (d < 0.15f) ++n;
        }
    return n;
}

TEST(WindowTest, AutoplayInAWindowShowsTheVehicleAndIsTheHeadlessRunFrameForFrame) {
    test::Xvfb x;
    ASSERT_TRUE(x.ok()) << x.error();
    test::TempDir dir, headlessDir, settingsDir;
    // Offline, the splash offers no ads and hands over to the menu after its short waits
    // (about 8 s); the screenshot is taken a few seconds into the level.
    const auto settings = settingsDir.path() / "offline.json";
    std::ofstream(settings) << R"({"sdk": {"internet": "none"}})";
    const std::string common = " --autoplay --levels 1 --max-game-seconds 19 --log-level info" +
                               std::string(" --settings ") + settings.string();
    std::string err;
    int rc = RunGame("DISPLAY=" + x.display() + " " + WY_GAME_BINARY + common +
                         " --watch --data-dir " + dir.str() + " --summary " + dir.str() +
                         "/s.json --screenshot " + dir.str() + "/shot.png",
                     dir, err);
    ASSERT_EQ(rc, 0) << err;
    EXPECT_NE(err.find("I [Window] 540x1170 pixels"), std::string::npos) << err;

    Texture2D shot;
    ASSERT_TRUE(shot.LoadImage(dir.path() / "shot.png"));
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 1170);
    auto tpl = VehicleTemplate::LoadFile(test::AssetsDir() / "Vehicles" / "Rustbucket.json");
    ASSERT_TRUE(tpl);
    int w = shot.width(), h = shot.height();
    EXPECT_GT(PaintPixels(shot, tpl->paint, w / 3, h / 3, 2 * w / 3, 2 * h / 3), 2000)
        << "the bot's vehicle in the middle of the frame";

    // the watched run is the headless run of the same seed
    std::string herr;
    ASSERT_EQ(RunGame(std::string(WY_GAME_BINARY) + common + " --headless --data-dir " +
                          headlessDir.str() + " --summary " + headlessDir.str() + "/s.json",
                      headlessDir, herr),
              0)
        << herr;
    auto a = ReadJson(dir.path() / "s.json"), b = ReadJson(headlessDir.path() / "s.json");
    for (const char* key : {"frames", "game_seconds", "coins", "levels_played", "ads"})
        EXPECT_EQ(a[key], b[key]) << key;
}

}  // namespace
}  // namespace wy
