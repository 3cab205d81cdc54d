// A level frame drawn offscreen at 540×1170 on whatever GL ES 3.0 the machine has (Mesa's
// software renderer without a GPU), for each quality preset. The scene is level 1 as the bot
// drives it, eight seconds after the vehicle is spawned; it is built once and drawn again and
// again. One iteration is one frame: Present() (particles, the 3D pass, the resolve) and then
// glFinish(), so that the time counts the pixels being done and not only queued.
//
//   fps         frames per second of wall time, pixels finished
//   draw_calls  draw calls of the frame; triangles: triangles submitted
//   cpu_ms      CPU time of the calling thread in building and submitting the 3D pass (the
//               renderer's own work and the driver's work on that thread: a software renderer
//               shades vertices and bins triangles there)
//   build_ms    of cpu_ms: reading the scene graph into draw lists, before any GL call
//   submit_ms   wall time of the same, waits for the driver included
//   all_cpu_ms  CPU time of the whole process per frame, the software renderer's threads
//               included: the frame's work, whatever else the machine is doing
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "app/Boot.h"
#include "app/Bot.h"
#include "platform/ClassState.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/QualitySettings.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/physics/Vehicle.h"
#include "quality/Quality.h"
#include "render/Display.h"
#include "render/Gl.h"

namespace wy {
namespace {

struct LevelScene {
    std::unique_ptr<render::Display> display;
    std::unique_ptr<Bot> bot;
    std::string error;
};

// Boots the game once and lets the bot drive level 1 for eight seconds.
LevelScene& Scene() {
    static LevelScene s = [] {
        LevelScene s;
        Log::SetLevel(LogLevel::Off);
        s.display = render::Display::Open({false, 540, 1170, true, false}, s.error);
        if (!s.display) {
            s.error = "no offscreen rendering: " + s.error;
            return s;
        }
        PlayerPrefs::DeleteAll();
        Random::Seed(1);
        Engine::Init(std::make_unique<SimulatedClock>());
        ClassState::ResetAll();  // a fresh process
        Options o;
        o.headless = o.autoplay = true;
        if (!BootGame(o)) {
            s.error = "the game did not boot";
            return s;
        }
        s.bot = std::make_unique<Bot>(o);
        s.bot->Begin();
        double levelStart = -1;
        while (!s.bot->Done() && Time::time() < 600) {
            Engine::Step();
            s.bot->Tick();
            if (levelStart < 0 && GameObject::Find("Road 0") && VehicleController::ActivePlayer())
                levelStart = Time::time();
            if (levelStart >= 0 && Time::time() > levelStart + 8) break;
        }
        if (levelStart < 0) s.error = "the bot never reached level 1";
        return s;
    }();
    return s;
}

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void BM_LevelFrame(benchmark::State& state) {
    LevelScene& scene = Scene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    render::Display& display = *scene.display;
    QualityManager::Quality(static_cast<Quality>(state.range(0)));  // lights and decoration too
    for (int i = 0; i < 3; ++i) display.Present();  // targets and shaders for the preset
    glFinish();
    render::FrameStats stats;
    double cpuMs = 0, submitMs = 0, buildMs = 0;
    double processStart = ProcessCpuMs();
    for (auto _ : state) {
        stats = display.Present();
        glFinish();
        cpuMs += stats.cpuMs;
        submitMs += stats.submitMs;
        buildMs += stats.buildMs;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["all_cpu_ms"] = (ProcessCpuMs() - processStart) / n;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["particles"] = stats.particles;
    state.counters["cpu_ms"] = cpuMs / n;
    state.counters["submit_ms"] = submitMs / n;
    state.counters["build_ms"] = buildMs / n;
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.SetLabel(QualitySettings::Presets()[state.range(0)].name + ", " + display.rendererName() +
                   ", LP_NUM_THREADS=" + (lp ? lp : "unset") + ", " +
                   std::to_string(std::thread::hardware_concurrency()) + " cores");
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wy

BENCHMARK_MAIN();
