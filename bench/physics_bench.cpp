// One level's worth of physics: road pieces, ramps, obstacles, checkpoint and fail triggers,
// the player's vehicle driven down the road by a simple steering rule. Reports simulated
// seconds per wall second ("sim_s_per_s"). Then what things that do not move cost per step
// (static colliders, sleeping bodies), and the cost curve of destroying many bodies at once.

#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchKit.h"

#include "platform/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Vehicle.h"

namespace wy {
namespace {

std::shared_ptr<const VehicleTemplate> BenchCar() {
    VehicleTemplate t;
    t.name = "Bench";
    t.chassisCenter = {0, 0.25f, 0};
    t.chassisSize = {1.8f, 0.5f, 4};
    t.topSpeed = 110;
    for (float z : {1.3f, -1.3f})
        for (float x : {-0.8f, 0.8f}) {
            VehicleWheelDesc w;
            w.position = {x, -0.05f, z};
            w.steer = z > 0;
            w.drive = true;
            t.wheels.push_back(w);
        }
    t.parts.push_back({"Bonnet", {0, 0.6f, 1.2f}, {1.4f, 0.06f, 0.9f}, 12});
    t.meshes.push_back({"Panel", {0, 0.25f, 0}, {1.8f, 0.5f, 4.0f}});
    return std::make_shared<const VehicleTemplate>(t);
}

GameObject* Box(Vector3 at, Vector3 size, Quaternion rot = {}, bool trigger = false) {
    GameObject* go = GameObject::Create("Piece");
    go->transform().SetPositionAndRotation(at, rot);
    go->AddComponent<BoxCollider>(size, trigger);
    return go;
}

void BuildLevel() {
    for (int i = 0; i < 48; ++i) Box({0, -0.5f, i * 25.0f}, {14, 1, 25});
    for (int i = 0; i < 10; ++i)
        Box({(i % 2 ? 4.0f : -4.0f), 0, 60.0f + i * 100}, {4, 0.6f, 8},
            Quaternion::AngleAxis(-8, Vector3::right()));
    for (int i = 0; i < 24; ++i) Box({(i % 2 ? 5.5f : -5.5f), 0.6f, 90.0f + i * 45}, {1, 1.2f, 1});
    for (int i = 0; i < 8; ++i) Box({0, 2, 100.0f + i * 130}, {14, 4, 2}, {}, true);
    for (int i = 0; i < 3; ++i) Box({0, -8, 300.0f + i * 300}, {60, 2, 60}, {}, true);
}

void BM_LevelPhysics(benchmark::State& state) {
    const int frames = 60 * 60;  // one minute of play at 60 frames a second
    double simulated = 0;
    float distance = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Init(std::make_unique<SimulatedClock>());
        BuildLevel();
        VehicleController* car =
            SpawnVehicle(BenchCar(), {0, 0.8f, 0}, {}, VehicleSpawnMode::Player);
        car->gameObject().AddComponent<BoxCollider>(Vector3{2, 1.5f, 4.4f}, true);
        state.ResumeTiming();
        for (int f = 0; f < frames; ++f) {
            const Transform& t = car->transform();
            Vector3 fwd = t.forward();
            float x = t.position().x;
            car->throttleInput = 1;
            car->steerInput = std::clamp(-0.15f * x - 1.5f * fwd.x, -1.0f, 1.0f);
            car->boostInput = (f / 600) % 2 == 1;
            Engine::Step();
        }
        simulated += frames / 60.0;
        state.PauseTiming();
        distance = car->transform().position().z;
        Engine::Shutdown();
        state.ResumeTiming();
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["distance_m"] = distance;  // how far the vehicle got: it really drove
}
BENCHMARK(BM_LevelPhysics)->Unit(benchmark::kMillisecond);

// A grid of boxes 4 m apart on a ground plate, so none touches another.
std::vector<GameObject*> Grid(int n, bool dynamic, GameObject** ground = nullptr) {
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    GameObject* plate =
        Box({side * 2.0f, -0.5f, side * 2.0f}, {side * 4.0f + 8, 1, side * 4.0f + 8});
    if (ground) *ground = plate;
    std::vector<GameObject*> out;
    for (int i = 0; i < n; ++i) {
        GameObject* go = Box({(i % side) * 4.0f, 0.5f, (i / side) * 4.0f}, {1, 1, 1});
        if (dynamic) go->AddComponent<Rigidbody>(10.0f);
        out.push_back(go);
    }
    return out;
}

// One fixed step with many static colliders and one moving body: the statics' share per step.
void BM_StepWithStaticColliders(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine::Init(std::make_unique<SimulatedClock>());
    Grid(n, false);
    Box({0, 3, 0}, {1, 1, 1})->AddComponent<Rigidbody>(10.0f);
    Engine::RunFrames(10);
    const bench::PerItem timer;
    for (auto _ : state) Engine::Step();
    if (n > 0) timer.Report(state, "ns_per_static", n);
    Engine::Shutdown();
}
// With none, the step of the moving body alone: what the statics add is the difference.
BENCHMARK(BM_StepWithStaticColliders)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One fixed step with many bodies asleep on the ground.
void BM_StepWithSleepingBodies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine::Init(std::make_unique<SimulatedClock>());
    Grid(n, true);
    Engine::RunFrames(300);  // they settle and fall asleep
    const bench::PerItem timer;
    for (auto _ : state) Engine::Step();
    if (n > 0) timer.Report(state, "ns_per_sleeper", n);
    Engine::Shutdown();
}
// With none, a frame on the ground plate alone.
BENCHMARK(BM_StepWithSleepingBodies)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Destroying N objects with a body each, all at once, as a scene change does.
void BM_DestroyBodies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::InFreshWorld(
        state,
        [n] {
            auto objects = Grid(n, true);
            Engine::RunFrames(2);  // in contact with the ground
            return objects;
        },
        [](auto& objects) {
            for (auto* go : objects) Destroy(go);
            bench::FrameWithoutTime();
        });
}
BENCHMARK(BM_DestroyBodies)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// The same with the ground they rest on destroyed first: one body with N contacts goes.
void BM_DestroyGroundFirst(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::InFreshWorld(
        state,
        [n] {
            GameObject* ground = nullptr;
            auto objects = Grid(n, true, &ground);
            objects.insert(objects.begin(), ground);
            Engine::RunFrames(2);
            return objects;
        },
        [](auto& objects) {
            for (auto* go : objects) Destroy(go);
            bench::FrameWithoutTime();
        });
}
BENCHMARK(BM_DestroyGroundFirst)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wy

int main(int argc, char** argv) {
    return wy::bench::RunWithCurves(argc, argv);
}
