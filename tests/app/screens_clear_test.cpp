// Every screen of the tour on the three screen shapes the game is laid out for, with the test
// banner and rectangle where the ad layer places them: no control a finger can reach lies under
// either, and the screens that show the rectangle really show it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testkit/Harness.h"

namespace wy::test {
namespace {

TEST(ScreensClearOfAds, NoReachableControlLiesUnderTheBannerOrTheRectangle) {
    const TempDir dir;
    // Two phones and a tablet in landscape, at the densities the game gives such screens.
    for (const char* size : {"1080x2340", "720x1280", "1920x1080"}) {
        const std::string out = dir.str() + "/out.txt";
        const std::string cmd = std::string(WY_SCREENS_BINARY) + " --check --size " + size + " >" +
                                out + " 2>" + dir.str() + "/err.txt";
        const int rc = std::system(cmd.c_str());
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string report = ss.str();
        EXPECT_EQ(rc, 0) << size << ":\n" << report;
        // The banner and the rectangle were there to be checked against.
        for (const char* screen : {"settings", "language", "pause", "gift", "complete", "fail"})
            EXPECT_NE(report.find(std::string(screen) + ": 2 test ads"), std::string::npos)
                << size << " " << screen << ":\n"
                << report;
        for (const char* screen : {"garage", "crusher", "crusher_shop", "levels", "hud"})
            EXPECT_NE(report.find(std::string(screen) + ": 1 test ads"), std::string::npos)
                << size << " " << screen << ":\n"
                << report;
    }
}

}  // namespace
}  // namespace wy::test
