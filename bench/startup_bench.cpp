// Start-up of the game program: from spawning `wreckyard --headless` to the end of its first
// frame (the log line it writes then), with a fresh data directory (a first launch) and with the
// directory of an earlier run (every later launch). The time includes loading the program and
// its libraries, which in-process timers cannot see.
//
// WY_STARTUP_REFERENCE=/path/to/an/older/wreckyard adds the same two runs of that program, so a
// change is measured as a ratio within one run (`--benchmark_enable_random_interleaving=true`
// with repetitions interleaves them). Put the older program as deep under this source tree as
// the game's own (build/src/ref/wreckyard), so both find the assets the same way.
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

extern char** environ;

namespace {

const std::filesystem::path kSource = WY_SOURCE_DIR;
const std::string kGame = WY_GAME_BINARY;

// Runs the game for one frame; returns the seconds until it reported its first frame, or a
// negative number when it never did.
double FirstFrameSeconds(const std::string& game, const std::filesystem::path& dataDir) {
    int out[2];
    if (pipe(out) != 0) return -1;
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
    double seconds = -1;
    if (rc == 0) {
        FILE* in = fdopen(out[0], "r");
        char line[4096];
        while (in && std::fgets(line, sizeof line, in)) {
            if (seconds < 0 && std::string(line).find("[App] First frame") != std::string::npos)
                seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (in) std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1;
    } else {
        close(out[0]);
    }
    return seconds;
}

void StartupToFirstFrame(benchmark::State& state, const std::string& game) {
    const bool firstLaunch = state.range(0) == 1;
    std::filesystem::current_path(kSource);  // the game reads its assets from here
    const auto dir = std::filesystem::temp_directory_path() / "wy-bench-startup";
    std::filesystem::remove_all(dir);
    if (!firstLaunch) FirstFrameSeconds(game, dir);  // an earlier run left its files
    for (auto _ : state) {
        if (firstLaunch) {
            state.PauseTiming();
            std::filesystem::remove_all(dir);
            state.ResumeTiming();
        }
        const double s = FirstFrameSeconds(game, dir);
        if (s < 0) {
            state.SkipWithError("the game did not report its first frame");
            break;
        }
        state.SetIterationTime(s);
    }
    std::filesystem::remove_all(dir);
}
void Register(const char* name, const std::string& game) {
    benchmark::RegisterBenchmark(name, StartupToFirstFrame, game)
        ->ArgName("first_launch")
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    Register("BM_StartupToFirstFrame", kGame);
    if (const char* reference = std::getenv("WY_STARTUP_REFERENCE"); reference && *reference)
        Register("BM_StartupToFirstFrame_Reference", reference);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
