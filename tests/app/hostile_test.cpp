// The game in a hostile environment, end to end: a second copy on the same data directory,
// pipes and oversized files where files are expected, unsafe names, a read-only data directory,
// ads that never close, and a start from another directory.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "GameRun.h"

extern char** environ;

namespace wy {
namespace {

namespace fs = std::filesystem;
using test::ReadJson;
using test::RunGame;
using test::TempDir;

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A second copy is refused while the first runs, naming the directory and the first copy; the
// directory is free again once the first is killed (the kernel lets the lock go).
TEST(Hostile, ASecondCopyOnTheSameDataDirectoryIsRefused) {
    TempDir dir, runs;
    const std::string data = (dir.path() / "data").string();
    const std::string bin = WY_GAME_BINARY;
    const char* argv[] = {bin.c_str(),  "--headless",  "--data-dir", data.c_str(), "--frames",
                          "1000000000", "--log-level", "off",        nullptr};
    pid_t first = 0;
    ASSERT_EQ(posix_spawn(&first, bin.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    const std::string pid = std::to_string(first);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Text(fs::path(data) / "lock") != pid + "\n" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Text(fs::path(data) / "lock"), pid + "\n");

    const auto second = RunGame("--headless --frames 10 --data-dir " + data, runs);
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(second.err, "The data directory " + data +
                              " is in use by another copy of the game (process " + pid + ")\n");

    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    const auto third = RunGame("--headless --frames 10 --log-level off --data-dir " + data, runs);
    EXPECT_EQ(third.exitCode, 0) << third.err;
}

// The save file is named after the package id: one with a folder in it stops start-up.
TEST(Hostile, APackageIdThatIsNotAPlainFileNameStopsStartUp) {
    for (const char* id : {"../escaped", "/tmp/escaped", "a/b", "..", ""}) {
        TempDir dir;
        const fs::path data = dir.path() / "data";
        std::ofstream(dir.path() / "s.json") << R"({"app": {"package_id": ")" << id << R"("}})";
        const auto r = RunGame("--headless --frames 10 --data-dir " + data.string() +
                                   " --settings " + (dir.path() / "s.json").string(),
                               dir);
        EXPECT_EQ(r.exitCode, 2) << id;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("app.package_id"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "escaped.gd"));
        for (auto& e : fs::directory_iterator(data))
            EXPECT_NE(e.path().extension(), ".gd") << e.path();
    }
}

// Pipes in place of the save file and the analytics log neither stall the game nor stop it:
// the save is treated as unreadable (kept aside), the log is skipped with a warning.
TEST(Hostile, PipesInPlaceOfItsFilesDoNotStallTheGame) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    ASSERT_EQ(mkfifo((data / "com.wreckyard.game.gd").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((data / "analytics.jsonl").c_str(), 0644), 0);
    const auto r =
        RunGame("--headless --frames 120 --data-dir " + data.string(), dir, "timeout 60");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("analytics.jsonl is not a regular file; analytics are not written"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[FileData] Unreadable save kept as"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_regular_file(data / "com.wreckyard.game.gd"));
}

// A settings file far larger than any real one is refused, not read whole.
TEST(Hostile, AnOversizedSettingsFileIsRefused) {
    TempDir dir;
    const fs::path big = dir.path() / "big.json";
    std::ofstream(big) << "{}";
    fs::resize_file(big, 100u << 20);  // sparse: takes no disk
    const auto r = RunGame(
        "--headless --frames 10 --data-dir " + dir.str() + "/data --settings " + big.string(), dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "Settings file " + big.string() + " cannot be read: larger than 1048576 bytes\n");
}

// On a read-only data directory the player keeps their progress; the game warns once that
// changes will not be kept. Root ignores file modes, so the game then runs as nobody.
TEST(Hostile, AReadOnlyDataDirectoryKeepsTheProgress) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const auto first = RunGame("--headless --autoplay --levels 1 --log-level off --data-dir " +
                                   data.string() + " --summary " + dir.str() + "/first.json",
                               dir);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto played = ReadJson(dir.str() + "/first.json");
    ASSERT_GT(played["coins"].get<int>(), 0);

    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const std::string as =
        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    const auto r = RunGame("--headless --frames 60 --log-level warning --data-dir " +
                               data.string() + " --summary - >" + dir.str() + "/second.json",
                           dir, as);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto second = ReadJson(dir.str() + "/second.json");
    EXPECT_EQ(second["coins"], played["coins"]);
    EXPECT_EQ(second["level_open"], played["level_open"]);
    const std::string warning = "changes made in this run will not be saved";
    const size_t at = r.err.find(warning);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << "warned more than once";
}

// An opening ad that would take for ever holds the game at time scale 0 in the splash: the
// simulated clients cut it to a sane length, the time limit counts unscaled time, and a bot that
// could not get past the splash says so (before, the limit never came and the run exited 0).
TEST(Hostile, AnAdThatNeverClosesCannotHoldTheRunForEver) {
    TempDir dir;
    std::ofstream(dir.path() / "s.json")
        << R"({"sdk": {"admob": {"watch_s": 1e9}, "ironsource": {"watch_s": 1e9}}})";
    const std::string common = "--headless --autoplay --levels 1 --log-level warning --settings " +
                               dir.str() + "/s.json --data-dir ";
    const auto limited = RunGame(common + dir.str() + "/a --max-game-seconds 60", dir, "timeout 120");
    EXPECT_EQ(limited.exitCode, 0) << limited.err;
    EXPECT_NE(limited.err.find(
                  "[sdk] setting sdk.admob.watch_s 1000000000 is longer than 600 s; using 600 s"),
              std::string::npos)
        << limited.err;
    EXPECT_NE(limited.err.find("Stopping: the run reached its time limit"), std::string::npos)
        << limited.err;

    const auto stuck = RunGame(common + dir.str() + "/b", dir, "timeout 120");
    EXPECT_EQ(stuck.exitCode, 1) << stuck.err;
    EXPECT_NE(stuck.err.find("The bot's run failed: the splash did not end"), std::string::npos)
        << stuck.err;
}

// Every resource comes from the one root found from the program, wherever it is started; a bot
// run that completes nothing says so in its exit code and one line.
TEST(Hostile, TheGameStartedFromAnotherDirectoryPlaysAndAFailedRunSaysSo) {
    TempDir dir, cwd;
    const auto r = RunGame("--headless --autoplay --levels 1 --log-level off --data-dir " +
                               dir.str() + "/data --summary " + dir.str() + "/s.json",
                           dir, "cd " + cwd.str() + " && env -u WY_ASSETS");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadJson(dir.str() + "/s.json")["levels_completed"], 1);

    // Resources without the vehicles: no level can be played.
    TempDir assets;
    fs::copy(test::AssetsDir(), assets.path() / "assets", fs::copy_options::recursive);
    fs::remove_all(assets.path() / "assets" / "Vehicles");
    const auto failed = RunGame(
        "--headless --autoplay --levels 1 --log-level off --data-dir " + dir.str() + "/data2", dir,
        "WY_ASSETS=" + (assets.path() / "assets").string());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(Lines(failed.err), 1) << failed.err;
    EXPECT_EQ(failed.err.rfind("The bot's run failed: ", 0), 0u) << failed.err;
}

}  // namespace
}  // namespace wy
