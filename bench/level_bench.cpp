// A whole level headless, physics and every game part included, as the bot plays it from the
// menu to the completion screen: how many simulated seconds one wall second buys, and the peak
// memory of a ten-level run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "app/Boot.h"
#include "app/Bot.h"
#include "core/GameDefault.h"
#include "platform/ClassState.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Time.h"

namespace wy {
namespace {

// Plays levels from..to; returns the game seconds it took.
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

}  // namespace
}  // namespace wy

BENCHMARK_MAIN();
