// Frame cost of the runtime: many updating components, many live routines.

#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace {

struct Spinner : wy::Component {
    float angle = 0;
    void Update() override { angle += wy::Time::deltaTime() * 90.0f; }
};

void BM_FrameWith1000Components(benchmark::State& state) {
    wy::Engine::Init();
    for (int i = 0; i < 1000; ++i) wy::GameObject::Create("spinner")->AddComponent<Spinner>();
    wy::Engine::Step();  // starts
    for (auto _ : state) wy::Engine::Step();
    wy::Engine::Shutdown();
}
BENCHMARK(BM_FrameWith1000Components)->Unit(benchmark::kMicrosecond);

struct Waiter : wy::Component {
    long resumed = 0;
    wy::Routine Loop() {
        for (;;) {
            co_await wy::NextFrame();
            ++resumed;
        }
    }
};

void BM_FrameResuming10000Routines(benchmark::State& state) {
    wy::Engine::Init();
    auto* w = wy::GameObject::Create("waiter")->AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) w->StartRoutine(w->Loop());
    wy::Engine::Step();
    for (auto _ : state) wy::Engine::Step();
    state.counters["resumed_per_frame"] = benchmark::Counter(
        static_cast<double>(w->resumed) / static_cast<double>(state.iterations() + 1));
    wy::Engine::Shutdown();
}
BENCHMARK(BM_FrameResuming10000Routines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
