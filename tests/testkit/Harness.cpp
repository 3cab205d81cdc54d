/*
 * Gives each test its own surroundings and takes them away afterwards: a running engine on a
 * simulated clock, class statics at their first values, temporary folders and, on request, a limit
 * on file size. SetUp starts the engine before it resets the statics, and TearDown stops it before
 * resetting them again. The run helpers step the engine and measure unscaled time.
 */
#include "testkit/Harness.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <random>

#include "platform/ClassState.h"

namespace wy::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("wy-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // False means the name is already taken, so the loop goes on to the next number.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(size_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    savedLimit_ = limit.rlim_cur;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the process
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedLimit_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler_);
}

std::filesystem::path SourceDir() {
    return WY_SOURCE_DIR;
}
std::filesystem::path AssetsDir() {
    return SourceDir() / "assets";
}

void Harness::SetUp() {
    Engine::Init(std::make_unique<SimulatedClock>());
    ClassState::ResetAll();  // after Init: some first values read the fresh clock
}

void Harness::TearDown() {
    Engine::Shutdown();
    ClassState::ResetAll();
}

void Harness::RunFor(double seconds) {
    // Frame times added up may land just under the target; the small slack avoids an extra frame
    // then.
    double end = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < end) Engine::Step();
}

bool Harness::RunUntil(const std::function<bool()>& pred, double limitSeconds) {
    double end = Time::unscaledTime() + limitSeconds;
    // The condition is tested before the time, so one that holds at the limit still counts.
    while (!pred()) {
        if (Time::unscaledTime() >= end) return false;
        Engine::Step();
    }
    return true;
}

}  // namespace wy::test
