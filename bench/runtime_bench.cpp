// Frame cost of the runtime: many updating components, many live routines, components that
// override no per-frame hook, activation changes in a large scene; and the cost curves of what
// must stay linear: destroying many objects at once, killing tweens by id, routines ending.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchKit.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"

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

// Overrides no per-frame hook, like most components of a scene (labels, images, colliders).
struct Idle : wy::Component {};

void BM_FrameWithIdleComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    wy::Engine::Init();
    for (int i = 0; i < n; ++i) wy::GameObject::Create("idle")->AddComponent<Idle>();
    wy::Engine::Step();
    const wy::bench::PerItem timer;
    for (auto _ : state) wy::Engine::Step();
    timer.Report(state, "ns_per_idle", n);
    wy::Engine::Shutdown();
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Switching one object off and on in a scene of n objects three deep, then a frame that reads
// every component's activation (an updating component on each).
void BM_SetActiveInLargeScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    wy::Engine::Init();
    for (int i = 0; i < n / 3; ++i) {
        auto* root = wy::GameObject::Create("root");
        auto* mid = wy::GameObject::Create("mid", &root->transform());
        auto* leaf = wy::GameObject::Create("leaf", &mid->transform());
        for (auto* g : {root, mid, leaf}) g->AddComponent<Spinner>();
    }
    auto* toggled = wy::GameObject::Create("toggled");
    wy::Engine::Step();
    bool on = false;
    const wy::bench::PerItem timer;
    for (auto _ : state) {
        toggled->SetActive(on);
        on = !on;
        wy::Engine::Step();
    }
    timer.Report(state, "ns_per_object", n);
    wy::Engine::Shutdown();
}
BENCHMARK(BM_SetActiveInLargeScene)->Arg(30000)->Unit(benchmark::kMicrosecond);

// Destroying n objects (each with a child and a component) at once.
void BM_DestroyObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    wy::bench::InFreshWorld(
        state,
        [n] {
            std::vector<wy::GameObject*> objects;
            for (int i = 0; i < n; ++i) {
                auto* g = wy::GameObject::Create("doomed");
                g->AddComponent<Idle>();
                wy::GameObject::Create("child", &g->transform())->AddComponent<Idle>();
                objects.push_back(g);
            }
            return objects;
        },
        [](auto& objects) {
            for (auto* g : objects) wy::Destroy(g);
            wy::bench::FrameWithoutTime();
        });
}
BENCHMARK(BM_DestroyObjects)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// Killing n running tweens one id at a time.
void BM_KillTweensById(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back("tween " + std::to_string(i));
    float sink = 0;
    wy::bench::InFreshWorld(
        state,
        [&] {
            for (int i = 0; i < n; ++i)
                wy::Tweens::Value(0, 1, 10, [&sink](float v) { sink += v; }).SetId(ids[i]);
            return 0;
        },
        [&](int) {
            for (const auto& id : ids) wy::Tweens::Kill(id);
        });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_KillTweensById)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

struct OneShot : wy::Component {
    wy::Routine Once() { co_await wy::NextFrame(); }
    wy::Routine Sleep() { co_await wy::Seconds(1e6); }
};

// A frame in which n routines resume and end together, beside n that sleep on.
void BM_RoutinesEndingTogether(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    wy::bench::InFreshWorld(
        state,
        [n] {
            auto* c = wy::GameObject::Create("owner")->AddComponent<OneShot>();
            for (int i = 0; i < n; ++i) {
                c->StartRoutine(c->Sleep());
                c->StartRoutine(c->Once());
            }
            return 0;
        },
        [](int) { wy::Engine::Step(); });
}
BENCHMARK(BM_RoutinesEndingTogether)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// Stopping n running routines one id at a time.
void BM_StopRoutinesById(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OneShot* owner = nullptr;
    wy::bench::InFreshWorld(
        state,
        [&] {
            owner = wy::GameObject::Create("owner")->AddComponent<OneShot>();
            std::vector<wy::RoutineId> ids;
            for (int i = 0; i < n; ++i) ids.push_back(owner->StartRoutine(owner->Sleep()));
            return ids;
        },
        [&](auto& ids) {
            for (auto id : ids) owner->StopRoutine(id);
            wy::Engine::Step();
        });
}
BENCHMARK(BM_StopRoutinesById)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return wy::bench::RunWithCurves(argc, argv);
}
