// The garage screen's interface frame, drawn offscreen at 540×1170: laying the canvases out,
// building the vertex stream (images, nine-slices, texts from the glyph atlas) and submitting
// it. The menu is booted once, with the language chosen, and drawn again and again; the 3D pass
// is not part of it. The timed part of an iteration is building and submitting the frame; the
// pixels are finished (glFinish) outside it, so a software renderer's shading is not counted.
//
//   draw_calls  draw calls of the interface after batching
//   vertices    vertices submitted; elements: images and texts drawn
//   build_ms    laying out and building the vertex stream, per frame
//   submit_ms   uploading the stream and issuing the draw calls, per frame
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Boot.h"
#include "game/menus/SmallScreens.h"
#include "game/scenes/MainMenuBuilder.h"
#include "platform/ClassState.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "render/Display.h"
#include "render/Gl.h"
#include "render/ui/UiFrontEnd.h"
#include "ui/UIAnim.h"

namespace wy {
namespace {

struct Garage {
    std::unique_ptr<render::Display> display;
    std::unique_ptr<render::ui::UiFrontEnd> ui;
    std::string error;
};

Garage& Scene() {
    static Garage g = [] {
        Garage g;
        Log::SetLevel(LogLevel::Off);
        g.display = render::Display::Open({false, 540, 1170, true, false}, g.error);
        if (!g.display) return g;
        g.ui = render::ui::UiFrontEnd::Attach(*g.display, g.error);
        if (!g.ui) return g;
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt(ShowLocallizationFirstTime::kPrefKey, 1);  // no first-run popup
        Random::Seed(1);
        Engine::Init(std::make_unique<SimulatedClock>());
        ClassState::ResetAll();
        Options o;
        o.headless = true;
        if (!BootGame(o)) {
            g.error = "the game did not boot";
            return g;
        }
        // Until the garage has slid in.
        for (int i = 0; i < 1200; ++i) {
            Engine::Step();
            auto m = FindMenuUI();
            if (m.garageAnim && m.garageAnim->status() == UIAnimStatus::IsShow &&
                SceneManager::GetActiveScene().name == "MainMenu" && !UILoading::IsShown())
                break;
        }
        if (!FindMenuUI().garage) g.error = "no garage";
        g.display->Present();  // fills the glyph atlas and the text layouts once
        return g;
    }();
    return g;
}

void BM_GarageInterfaceFrame(benchmark::State& state) {
    Garage& g = Scene();
    if (!g.ui || !g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    auto& r = g.ui->renderer();
    double build = 0, submit = 0;
    for (auto _ : state) {
        const auto& s = r.Draw(540, 1170);
        build += s.buildMs;
        submit += s.submitMs;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    const auto& s = r.stats();
    const double n = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["vertices"] = s.vertices;
    state.counters["elements"] = s.elements;
    state.counters["build_ms"] = build / n;
    state.counters["submit_ms"] = submit / n;
}
BENCHMARK(BM_GarageInterfaceFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace wy

BENCHMARK_MAIN();
