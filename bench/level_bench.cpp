// A whole level headless, physics and every game part included, as the bot plays it from the
// menu to the completion screen: how many simulated seconds one wall second buys, and the peak
// memory of a ten-level run. Then the ten-level run as the command line makes it against the
// physics bound of the same levels (their boxes and the vehicle the bot drove in each, driven
// along the level's centre line by the bot's own driver for as long as the level took, and
// nothing else), and the allocations per frame while a level is played.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "app/App.h"
#include "app/Boot.h"
#include "app/Bot.h"
#include "app/BotDriver.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "game/session/GameManager.h"
#include "game/session/LevelPhysics.h"
#include "platform/ClassState.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/physics/Vehicle.h"

namespace {
// Allocations are counted only while a level is being played.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_allocatedBytes{0};

void* Allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        g_allocatedBytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace wy {
namespace {

struct Clocks {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = ProcessCpu();
    static double ProcessCpu() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    double WallSince() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    double CpuSince() const { return ProcessCpu() - cpu; }
};

// What the bot drove in one level, for the physics bound.
struct LevelRun {
    int level = 0;
    std::string vehicle;
    double seconds = 0;
};

// Plays levels from..to without the simulated services; returns the game seconds it took.
double PlayLevels(int from, int to) {
    PlayerPrefs::DeleteAll();
    Random::Seed(1);
    Engine::Init(std::make_unique<SimulatedClock>());
    ClassState::ResetAll();  // a fresh process
    Options o;
    o.headless = o.autoplay = true;
    o.levelFrom = from;
    o.levelTo = to;
    double seconds = 0;
    if (BootGame(o)) {
        // the levels before `from` count as completed, so the run starts at `from`
        GameDefault::LevelOpen(from - 1);
        double start = Time::time();
        Bot bot(o);
        bot.Begin();
        while (!bot.Done() && Time::time() < 2000) {
            Engine::Step();
            bot.Tick();
        }
        seconds = Time::time() - start;
    }
    Engine::Shutdown();
    return seconds;
}

void BM_FullLevel(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    int level = static_cast<int>(state.range(0));
    double simulated = 0;
    for (auto _ : state) simulated += PlayLevels(level, level);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["game_s_per_level"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullLevel)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TenLevels(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    double simulated = 0;
    for (auto _ : state) simulated += PlayLevels(1, 10);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_TenLevels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

Vector3 Vec(const nlohmann::json& j, const char* key) {
    if (!j.contains(key)) return {};
    const auto& v = j[key];
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// One level's physics for `seconds` of game time: its boxes, the vehicle, the bot's driver.
void DriveLevelPhysics(const LevelRun& run) {
    Engine::Init(std::make_unique<SimulatedClock>());
    auto level = Resources::LoadJson("Levels/Level " + std::to_string(run.level));
    auto tpl = VehicleTemplate::Load(run.vehicle);
    if (!level || !tpl) return;
    const auto& l = *level;
    auto boxes = [&](const char* key, LevelPhysics::Kind kind) {
        if (!l.contains(key)) return;
        for (const auto& b : l[key]) {
            auto* g = GameObject::Create(key);
            g->transform().SetPositionAndRotation(Vec(b, "position"),
                                                  Quaternion::Euler(Vec(b, "rotation")));
            LevelPhysics::AddBox(*g, Vec(b, "size"), kind, b.value("mass", 25.0f));
        }
    };
    boxes("road", LevelPhysics::Kind::Solid);
    boxes("ramps", LevelPhysics::Kind::Solid);
    boxes("obstacles", LevelPhysics::Kind::Solid);
    boxes("crates", LevelPhysics::Kind::Loose);
    boxes("checkpoints", LevelPhysics::Kind::Trigger);
    boxes("failZones", LevelPhysics::Kind::Trigger);
    std::vector<BotDriver::Point> path;
    for (const auto& p : l.value("path", nlohmann::json::array()))
        path.push_back({Vec(p, "p"), p.value("speed", 0.0f)});
    BotDriver driver;
    driver.SetPath(std::move(path));
    const auto& start = l["start"];
    VehicleController* car =
        SpawnVehicle(tpl, Vec(start, "position"), Quaternion::Euler(Vec(start, "rotation")),
                     VehicleSpawnMode::Player);
    const int frames = static_cast<int>(run.seconds * 60);
    for (int f = 0; f < frames; ++f) {
        const Transform& t = car->transform();
        BotDriver::View v{t.position(),  t.forward(),         t.up(),           car->speed(),
                          car->maxspeed, car->boostReserve(), Time::deltaTime()};
        auto d = driver.Drive(v);
        car->brakeReverses = true;
        car->throttleInput = d.input.throttle;
        car->brakeInput = d.input.brake;
        car->steerInput = d.input.steer;
        car->boostInput = d.input.boost;
        if (d.pressFlip)
            car->Teleport(t.position() + Vector3::up(), Quaternion::LookRotation(t.forward()));
        Engine::Step();
    }
    Engine::Shutdown();
}

// The ten-level run as `wreckyard --headless --autoplay --levels 1-10 --data-dir <fresh>` makes
// it (the seeded run: its simulated services, ads, saves and run record included); returns its
// game seconds and fills `runs` with the levels, vehicles and times of its summary. Without the
// services the game would be another one: no rewarded video ever plays, so the bot waits out
// each completion screen with the wreck simulating behind it and, without the tripled coins,
// buys and drives other vehicles.
double PlaySeededRun(std::vector<LevelRun>& runs) {
    const bench::TempDir temp;
    if (!temp.ok()) return 0;
    const std::string dir = temp.path().string();
    const std::string summary = dir + "/summary.json";
    std::vector<std::string> args{"wreckyard", "--headless",  "--autoplay",  "--levels",
                                  "1-10",      "--data-dir",  dir + "/data", "--summary",
                                  summary,     "--log-level", "off"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    double seconds = 0;
    if (RunApp(static_cast<int>(argv.size()), argv.data()) == 0) {
        std::ifstream in(summary);
        const auto s = nlohmann::json::parse(in, nullptr, false);
        if (s.is_object()) {
            seconds = s.value("game_seconds", 0.0);
            for (const auto& l : s.value("level_results", nlohmann::json::array()))
                runs.push_back({l.value("level", 0), l.value("vehicle_name", std::string()),
                                l.value("game_seconds", 0.0)});
        }
    }
    return seconds;
}

// The whole game against the physics bound, both timed in each iteration (wall and CPU).
void BM_TenLevelsAgainstPhysics(benchmark::State& state) {
    double gameSim = 0, gameWall = 0, gameCpu = 0, physSim = 0, physWall = 0, physCpu = 0;
    for (auto _ : state) {
        std::vector<LevelRun> runs;
        Clocks game;
        gameSim += PlaySeededRun(runs);
        gameWall += game.WallSince();
        gameCpu += game.CpuSince();
        if (runs.empty()) {
            state.SkipWithError("the ten-level run failed");
            break;
        }
        Log::SetLevel(LogLevel::Off);
        Clocks phys;
        for (const auto& r : runs) {
            DriveLevelPhysics(r);
            physSim += r.seconds;
        }
        physWall += phys.WallSince();
        physCpu += phys.CpuSince();
    }
    state.counters["game_sim_s_per_s"] = gameSim / gameWall;
    state.counters["physics_sim_s_per_s"] = physSim / physWall;
    state.counters["ratio_wall"] = (gameSim / gameWall) / (physSim / physWall);
    state.counters["ratio_cpu"] = (gameSim / gameCpu) / (physSim / physCpu);
}
BENCHMARK(BM_TenLevelsAgainstPhysics)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Where the seeded run's CPU time goes, by phase: the start (to the first frame), the splash,
// the menus (the garage, the level list and the loading screens), driving (a level scene until
// the vehicle enters the crusher) and the completion (from the crusher to leaving the completion
// screen, its ads included), then the end (from quitting to the summary written). Each phase's
// process CPU time and game time are read where the phase changes, at the start of a frame, so the
// split costs the run nothing measurable.
void BM_TenLevelsByPhase(benchmark::State& state) {
    enum Phase { kStart, kSplash, kMenus, kDriving, kCompletion, kEnd, kPhases };
    static constexpr const char* kNames[kPhases] = {"start",   "splash",     "menus",
                                                    "driving", "completion", "end"};
    double cpu[kPhases]{}, game[kPhases]{};
    long long frames[kPhases]{};
    Phase phase = kStart;
    double cpuAt = 0, gameAt = 0;
    std::string scene;
    Connection hook, quit;
    auto enter = [&](Phase next) {
        const double now = Clocks::ProcessCpu(), t = Engine::IsRunning() ? Time::time() : gameAt;
        cpu[phase] += now - cpuAt;
        game[phase] += t - gameAt;
        cpuAt = now;
        gameAt = t;
        phase = next;
    };
    auto loaded = SceneManager::sceneLoaded().Add([&](const Scene& s) {
        scene = s.name;
        if (hook) return;
        // the run's first scene: its engine is up
        hook = Engine::AddFrameHook([&] {
            Phase now = kMenus;
            if (scene == "Splash") {
                now = kSplash;
            } else if (scene == "GameScene") {
                auto* gm = GameManager::Instance.get();
                now = gm && gm->isCheckSaw ? kCompletion : kDriving;
            }
            ++frames[now];
            if (now != phase) enter(now);
        });
        quit = Engine::OnApplicationQuitEvent().Add([&] { enter(kEnd); });
    });
    for (auto _ : state) {
        std::vector<LevelRun> runs;
        phase = kStart;
        cpuAt = Clocks::ProcessCpu();
        gameAt = 0;
        if (PlaySeededRun(runs) <= 0) {
            state.SkipWithError("the ten-level run failed");
            break;
        }
        enter(kEnd);
    }
    loaded.Disconnect();
    const double n = static_cast<double>(state.iterations());
    for (int p = 0; p < kPhases; ++p) {
        state.counters[std::string(kNames[p]) + "_cpu_ms"] = cpu[p] * 1e3 / n;
        if (p == kStart || p == kEnd) continue;
        state.counters[std::string(kNames[p]) + "_game_s"] = game[p] / n;
        state.counters[std::string(kNames[p]) + "_frames"] = static_cast<double>(frames[p]) / n;
    }
}
BENCHMARK(BM_TenLevelsByPhase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Allocations per frame from each level scene's load to its completion, over the ten levels.
void BM_LevelAllocations(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    long long frames = 0, start = 0;
    auto loaded = SceneManager::sceneLoaded().Add([&](const Scene& s) {
        if (s.name != "GameScene") return;
        start = Time::frameCount();
        g_counting = true;
    });
    auto complete = GameStateManager::OnGameStateChanged.Add(
        [&](GameState current, GameState, const StateData&) {
            if (current != GameState::Complete || !g_counting) return;
            g_counting = false;
            frames += Time::frameCount() - start;
        });
    g_allocations = 0;
    g_allocatedBytes = 0;
    for (auto _ : state) PlayLevels(1, 10);
    g_counting = false;
    loaded.Disconnect();
    complete.Disconnect();
    const double f = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["allocs_per_frame"] = static_cast<double>(g_allocations) / f;
    state.counters["bytes_per_frame"] = static_cast<double>(g_allocatedBytes) / f;
    state.counters["level_frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LevelAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace wy

BENCHMARK_MAIN();
