#pragma once
// Shared by the benchmark programs: the CPU time of the calling thread (steadier than wall time
// on a busy machine), and a console report that ends with the growth of every cost curve.
//
// A cost curve is a benchmark family whose last argument is the number of items (1,000 to
// 100,000). The report prints, per family, the cost per item at each size and the largest
// against the smallest: 1.0 is perfectly linear, 10 would be quadratic over a decade.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Time.h"

namespace wy::bench {

inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Sets counter `name` to the CPU nanoseconds per item of the timed loop, for `items` handled in
// each iteration: construct before the loop, call Report after it.
class PerItem {
  public:
    PerItem() : start_(ThreadCpuSeconds()) {}
    void Report(benchmark::State& state, const char* name, double items) const {
        const double ns = (ThreadCpuSeconds() - start_) * 1e9;
        state.counters[name] = ns / (static_cast<double>(state.iterations()) * items);
    }

  private:
    double start_;
};

class CurveReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.benchmark_name();
            const auto slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const std::string family = name.substr(0, slash);
            const double items = std::atof(name.c_str() + slash + 1);
            if (items < 1000) continue;
            const double seconds =
                r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            curves_[family].push_back({items, seconds * 1e9 / items});
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [family, points] : curves_) {
            if (points.size() < 2) continue;
            double lo = points.front().nsPerItem, hi = lo;
            std::printf("%s: ns per item", family.c_str());
            for (const auto& p : points) {
                std::printf("  %.0f: %.1f", p.items, p.nsPerItem);
                lo = std::min(lo, p.nsPerItem);
                hi = std::max(hi, p.nsPerItem);
            }
            std::printf("  -> growth %.2fx\n", lo > 0 ? hi / lo : 0.0);
        }
    }

  private:
    struct Point {
        double items;
        double nsPerItem;
    };
    std::map<std::string, std::vector<Point>> curves_;
};

// Runs one frame with the clock stopped, so no fixed step runs: what was destroyed in it goes at
// its end, as at the end of any frame.
inline void FrameWithoutTime() {
    const float scale = Time::timeScale();
    Time::timeScale(0);
    Engine::Step();
    Time::timeScale(scale);
}

// Times `work` in a fresh engine world each iteration; `setup` (untimed) builds what it works
// on and returns it.
template <typename Setup, typename Work>
void InFreshWorld(benchmark::State& state, Setup setup, Work work) {
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Init(std::make_unique<SimulatedClock>());
        auto made = setup();
        state.ResumeTiming();
        work(made);
        state.PauseTiming();
        Engine::Shutdown();
        state.ResumeTiming();
    }
}

// main() for a benchmark program that reports cost curves.
inline int RunWithCurves(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CurveReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace wy::bench
