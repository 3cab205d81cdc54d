#include "testkit/Harness.h"

#include <atomic>
#include <random>

#include <unistd.h>

#include "platform/ClassState.h"

namespace wy::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("wy-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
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
    double end = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < end) Engine::Step();
}

bool Harness::RunUntil(const std::function<bool()>& pred, double limitSeconds) {
    double end = Time::unscaledTime() + limitSeconds;
    while (!pred()) {
        if (Time::unscaledTime() >= end) return false;
        Engine::Step();
    }
    return true;
}

}  // namespace wy::test
