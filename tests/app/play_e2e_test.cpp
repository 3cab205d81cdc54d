// A person playing in a real window, through real X input events: the test finds the buttons in
// the interface dump, clicks them with the mouse, drives with the keyboard, pauses with Escape
// and resumes with the pause screen's button.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/PlayerPrefs.h"
#include "testkit/Harness.h"
#include "testkit/Xvfb.h"

namespace wy {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x_.ok()) << x_.error();
        // A player who chose a language before and answered the splash's year question (so
        // the splash offers no opening ads and hands over after its short wait), with the debug
        // mode on: every key press writes the interface dump.
        PlayerPrefs::Open(dir_.path());
        PlayerPrefs::SetInt("FIRST_TIME_LOCALIZATION", 1);
        PlayerPrefs::SetInt("isShowInterstitial", 1);
        PlayerPrefs::SetInt("isShowBanner", 1);
        PlayerPrefs::SetInt("DebugModeIsOn", 1);
        PlayerPrefs::Save();
        PlayerPrefs::Close();
        dump_ = dir_.path() / "ui.json";
        log_ = dir_.path() / "stderr.txt";
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("DISPLAY", x_.display().c_str(), 1);
            freopen(log_.c_str(), "w", stderr);
            const std::string data = dir_.str();
            execl(WY_GAME_BINARY, WY_GAME_BINARY, "--data-dir", data.c_str(), "--dump-ui",
                  dump_.c_str(), "--log-level", "info", static_cast<char*>(nullptr));
            _exit(127);
        }
        window_ = Sh("xdotool search --sync --onlyvisible --name Wreckyard | head -1");
        ASSERT_FALSE(window_.empty()) << ReadAll(log_);
        Sh("xdotool windowfocus --sync " + window_);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    // Runs a command against the test's X server; its output, trimmed.
    std::string Sh(const std::string& cmd) {
        const std::string full = "DISPLAY=" + x_.display() + " " + cmd;
        std::string out;
        if (FILE* p = popen(full.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    // Presses F2 (nothing in the game) and reads the dump the debug mode writes.
    nlohmann::json Dump() {
        std::filesystem::remove(dump_);
        Sh("xdotool key F2");
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            if (std::filesystem::exists(dump_)) {
                try {
                    return nlohmann::json::parse(ReadAll(dump_));
                } catch (const std::exception&) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "no interface dump; the game said:\n" << ReadAll(log_);
        return {};
    }

    // The shown element whose path ends with `suffix`, once it has stopped moving.
    nlohmann::json Find(const std::string& suffix, double seconds = 20) {
        nlohmann::json last;
        const auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (Clock::now() < until) {
            const nlohmann::json dump = Dump();
            for (const auto& e : dump["elements"]) {
                const std::string path = e["path"];
                if (!e["active"] || path.size() < suffix.size() ||
                    path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
                    continue;
                if (!last.is_null() && last["rect"] == e["rect"]) return e;
                last = e;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "no settled element " << suffix << "; the game said:\n" << ReadAll(log_);
        return {};
    }

    bool Shown(const nlohmann::json& dump, const std::string& path) {
        for (const auto& e : dump["elements"])
            if (e["path"] == path) return e["active"];
        return false;
    }

    void Click(const nlohmann::json& e) {
        ASSERT_FALSE(e.is_null());
        const auto& r = e["rect"];
        const int x = static_cast<int>(r["x"].get<double>() + r["w"].get<double>() / 2);
        const int y = static_cast<int>(r["y"].get<double>() + r["h"].get<double>() / 2);
        Sh("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
           std::to_string(y) + " click 1");
    }

    // Waits for `text` to appear in the game's log after position `from`.
    size_t LogShows(const std::string& text, size_t from = 0, double seconds = 30) {
        const auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (Clock::now() < until) {
            const std::string log = ReadAll(log_);
            if (auto at = log.find(text, from); at != std::string::npos) return at;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the log never showed \"" << text << "\":\n" << ReadAll(log_);
        return std::string::npos;
    }

    test::Xvfb x_;
    test::TempDir dir_;
    std::filesystem::path dump_, log_;
    pid_t pid_ = -1;
    std::string window_;
};

TEST_F(PlayTest, APlayerStartsALevelDrivesPausesAndResumes) {
    // Garage, then the crusher, then the level list: the play button each time.
    Click(Find("MenuCanvas/Garage/Actions/Play"));
    Find("MenuCanvas/Garage/BackToVehicles");
    Click(Find("MenuCanvas/Garage/Actions/Play"));
    Click(Find("MenuCanvas/LevelList/Levels/Level1"));
    const size_t play = LogShows("StateChanged: Main --> Play");
    ASSERT_NE(play, std::string::npos);

    // Drive: the accelerator held for a few seconds shows on the speed read-out.
    Find("HUD/PauseButton");
    Sh("xdotool keydown Up");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int kmh = 0;
    const nlohmann::json driving = Dump();
    for (const auto& e : driving["elements"])
        if (e["path"] == "HUD/Speed/Speed Text")
            kmh = std::atoi(e["text"].get<std::string>().c_str());
    Sh("xdotool keyup Up");
    EXPECT_GT(kmh, 5) << "the vehicle drives while the key is held";

    // Escape pauses; the pause screen's resume button plays on.
    Sh("xdotool key Escape");
    const size_t paused = LogShows("--> Pause", play);
    ASSERT_NE(paused, std::string::npos);
    Click(Find("HUD/Pause/Resume"));
    LogShows("Pause --> Play", paused);
    bool gone = false;
    for (int i = 0; i < 50 && !gone; ++i) gone = !Shown(Dump(), "HUD/Pause/Resume");
    EXPECT_TRUE(gone) << "the pause screen slides away";

    // SIGTERM ends the run through the clean path.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadAll(log_).find("Quitting on SIGTERM"), std::string::npos);
}

}  // namespace
}  // namespace wy
