// A level frame drawn offscreen at 540×1170 on whatever GL ES 3.0 the machine has (Mesa's
// software renderer without a GPU): frames per second, draw calls and triangles per frame, and
// the CPU time of building and submitting the 3D pass, for each quality preset. The scene is
// level 1 as the bot drives it, eight seconds after the vehicle is spawned.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

#include "app/Boot.h"
#include "app/Bot.h"
#include "core/GameDefault.h"
#include "platform/ClassState.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/QualitySettings.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/physics/Vehicle.h"
#include "quality/Quality.h"
#include "render/Display.h"
#include "render/Gl.h"

namespace wy {
namespace {

void BM_LevelFrame(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    std::string error;
    auto display = render::Display::Open({false, 540, 1170, true, false}, error);
    if (!display) {
        state.SkipWithError(("no offscreen rendering: " + error).c_str());
        return;
    }
    PlayerPrefs::DeleteAll();
    Random::Seed(1);
    Engine::Init(std::make_unique<SimulatedClock>());
    ClassState::ResetAll();  // a fresh process
    Options o;
    o.headless = o.autoplay = true;
    if (!BootGame(o)) {
        state.SkipWithError("the game did not boot");
        return;
    }
    Bot bot(o);
    bot.Begin();
    double levelStart = -1;
    while (!bot.Done() && Time::time() < 600) {
        Engine::Step();
        bot.Tick();
        if (levelStart < 0 && GameObject::Find("Road 0") && VehicleController::ActivePlayer())
            levelStart = Time::time();
        if (levelStart >= 0 && Time::time() > levelStart + 8) break;
    }
    QualityManager::Quality(static_cast<Quality>(state.range(0)));  // lights and decoration too
    display->Present();                                             // targets sized for the preset
    render::FrameStats stats;
    double cpuMs = 0;
    for (auto _ : state) {
        stats = display->Present();
        glFinish();  // the frame's pixels are done, not only queued
        cpuMs += stats.cpuMs;
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.SetLabel(QualitySettings::Presets()[state.range(0)].name + ", " +
                   display->rendererName() + ", LP_NUM_THREADS=" + (lp ? lp : "unset") + " of " +
                   std::to_string(std::thread::hardware_concurrency()) + " cores");
    Engine::Shutdown();
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wy

BENCHMARK_MAIN();
