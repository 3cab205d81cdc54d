// Start-up of the game program: from spawning `wreckyard --headless` to the end of its first
// frame (the log line it writes then), with a fresh data directory (a first launch) and with the
// directory of an earlier run (every later launch). The time includes loading the program and
// its libraries, which in-process timers cannot see. BM_StartupToExit times the same launches
// until the program has exited after its one frame.
//
// WY_STARTUP_REFERENCE=/path/to/an/older/wreckyard adds the same runs of that program, so a
// change is measured as a ratio within one run (`--benchmark_enable_random_interleaving=true`
// with repetitions interleaves them); a build older than the first-frame log line is timed to
// its exit only. Put the older program as deep under a source tree as the game's own
// (build/src/ref/wreckyard), so both find their assets the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

const std::filesystem::path kSource = WY_SOURCE_DIR;
const std::string kGame = WY_GAME_BINARY;

struct Launch {
    double firstFrame =
        -1;            // seconds until it reported its first frame; negative when it never did
    double exit = -1;  // seconds until it exited; negative when it failed
};

// Runs the game for one frame and times it.
Launch RunOneFrame(const std::string& game, const std::filesystem::path& dataDir) {
    Launch launch;
    int out[2];
    if (pipe(out) != 0) return launch;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {game,         "--headless",     "--frames",    "1",
                                     "--data-dir", dataDir.string(), "--log-level", "info"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    const auto since = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (rc == 0) {
        FILE* in = fdopen(out[0], "r");
        char line[4096];
        while (in && std::fgets(line, sizeof line, in)) {
            if (launch.firstFrame < 0 &&
                std::string(line).find("[App] First frame") != std::string::npos)
                launch.firstFrame = since();
        }
        if (in) std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            launch.exit = since();
        else
            launch.firstFrame = -1;
    } else {
        close(out[0]);
    }
    return launch;
}

// Times launches of `game` until its first frame or, with `toExit`, until it has exited (which
// an older build that does not report its first frame can be timed by too).
void Startup(benchmark::State& state, const std::string& game, bool toExit) {
    const bool firstLaunch = state.range(0) == 1;
    std::filesystem::current_path(kSource);  // the game reads its assets from here
    const wy::bench::TempDir temp;
    const auto dir = temp.path() / "data";
    if (!firstLaunch) RunOneFrame(game, dir);  // an earlier run left its files
    for (auto _ : state) {
        if (firstLaunch) {
            state.PauseTiming();
            std::filesystem::remove_all(dir);
            state.ResumeTiming();
        }
        const Launch launch = RunOneFrame(game, dir);
        const double s = toExit ? launch.exit : launch.firstFrame;
        if (s < 0) {
            state.SkipWithError(toExit ? "the game failed"
                                       : "the game did not report its first frame");
            break;
        }
        state.SetIterationTime(s);
    }
}
void Register(const std::string& suffix, const std::string& game) {
    for (const bool toExit : {false, true})
        benchmark::RegisterBenchmark(
            (std::string(toExit ? "BM_StartupToExit" : "BM_StartupToFirstFrame") + suffix).c_str(),
            Startup, game, toExit)
            ->ArgName("first_launch")
            ->Arg(1)
            ->Arg(0)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    Register("", kGame);
    if (const char* reference = std::getenv("WY_STARTUP_REFERENCE"); reference && *reference)
        Register("_Reference", reference);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
