// Save and load of the catalogues graph, by us and by the standard binary formatter under Mono
// (C# classes from tests/data/interop, compiled into a temporary folder), with their ratio; then
// a large save (a list of 100,000 items, about 16.6 MB) read and written against memcpy of the
// same bytes in the same run, its cost curve from 1,000 items, and the formatter on it too.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "BenchKit.h"
#include "TempDir.h"
#include "data/SaveGraph.h"

namespace {

const std::filesystem::path kSource = WY_SOURCE_DIR;

std::vector<uint8_t> Catalogues() {
    std::ifstream in(kSource / "tests/data/vectors/catalogues.gd", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Load(benchmark::State& state) {
    const auto bytes = Catalogues();
    for (auto _ : state) benchmark::DoNotOptimize(wy::SaveGraph::Read(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void Save(benchmark::State& state) {
    const auto graph = wy::SaveGraph::Read(Catalogues());
    for (auto _ : state) benchmark::DoNotOptimize(wy::SaveGraph::Write(*graph));
}

void LoadAndSave(benchmark::State& state) {
    const auto bytes = Catalogues();
    for (auto _ : state)
        benchmark::DoNotOptimize(wy::SaveGraph::Write(*wy::SaveGraph::Read(bytes)));
}

// A save whose wheel list holds n items, each with texts of its own.
std::shared_ptr<wy::GameData> Large(int n) {
    auto d = std::make_shared<wy::GameData>();
    for (int i = 0; i < n; ++i) {
        auto item = std::make_shared<wy::ItemData>();
        const std::string k = std::to_string(i);
        item->id = "wheel_" + k;
        item->name = "Wheel " + k;
        item->description = "A wheel for the long roads, number " + k;
        item->index = item->count = i;
        item->_timeTrial = 638000000000000000LL + i;
        d->wheelDatas->Add(item);
    }
    return d;
}

// A real save stays far below the reader's default size limit; this one is let through. The
// build budget, proportional to the file's size, holds as it does for every file.
wy::nrbf::Limits LargeLimits() {
    wy::nrbf::Limits limits;
    limits.maxBytes = 64u << 20;
    return limits;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Reads (or writes) the large save, and copies its bytes with memcpy, in every iteration.
void LargeAgainstMemcpy(benchmark::State& state, bool read) {
    const auto data = Large(static_cast<int>(state.range(0)));
    const auto bytes = wy::SaveGraph::Write(*data);
    std::vector<uint8_t> copy(bytes.size(), 1);
    double ours = 0, memory = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::shared_ptr<wy::GameData> back;
        std::vector<uint8_t> written;
        if (read)
            back = wy::SaveGraph::Read(bytes, LargeLimits());
        else
            written = wy::SaveGraph::Write(*data);
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        memory += Seconds(t1, t2);
        benchmark::DoNotOptimize(back);
        benchmark::DoNotOptimize(written);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["MB_per_s"] = static_cast<double>(bytes.size()) * n / ours / 1e6;
    state.counters["x_memcpy"] = ours / memory;
}
void ReadLarge(benchmark::State& state) {
    LargeAgainstMemcpy(state, true);
}
void WriteLarge(benchmark::State& state) {
    LargeAgainstMemcpy(state, false);
}

void LoadAndSaveLarge(benchmark::State& state) {
    const auto bytes = wy::SaveGraph::Write(*Large(100000));
    for (auto _ : state)
        benchmark::DoNotOptimize(wy::SaveGraph::Write(*wy::SaveGraph::Read(bytes, LargeLimits())));
}

// Mono times its own loop (start-up excluded) and prints nanoseconds per load and save.
void StandardFormatterOn(benchmark::State& state, const std::filesystem::path& file, int n);

void StandardFormatterLoadAndSave(benchmark::State& state) {
    StandardFormatterOn(state, kSource / "tests/data/vectors/catalogues.gd", 2000);
}

void StandardFormatterLoadAndSaveLarge(benchmark::State& state) {
    const wy::bench::TempDir dir;
    const auto file = dir.path() / "large.gd";
    const auto bytes = wy::SaveGraph::Write(*Large(100000));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    StandardFormatterOn(state, file, 4);
}

void StandardFormatterOn(benchmark::State& state, const std::filesystem::path& file, int n) {
    const wy::bench::TempDir temp;
    const auto& dir = temp.path();
    if (!temp.ok() || file.empty()) {
        state.SkipWithError("no temporary directory");
        for (auto _ : state) {
        }
        return;
    }
    const auto src = kSource / "tests/data/interop";
    const std::string build =
        "cd " + dir.string() + " && (mcs -nowarn:414 -target:library -out:Base.dll " +
        (src / "Base.cs").string() +
        " && mcs -nowarn:414 -target:library -r:Base.dll -out:Game.dll " +
        (src / "Game.cs").string() + " && mcs -r:Base.dll -r:Game.dll -out:Interop.exe " +
        (src / "Interop.cs").string() + ") >build.log 2>&1";
    if (std::system(build.c_str()) != 0) {
        state.SkipWithError("Mono (mcs, mono) is not available");
        for (auto _ : state) {
        }
        return;
    }
    const std::string run = "mono " + (dir / "Interop.exe").string() + " bench " + file.string() +
                            " " + std::to_string(n) + " >" + (dir / "ns.txt").string();
    for (auto _ : state) {
        if (std::system(run.c_str()) != 0) {
            state.SkipWithError("mono run failed");
            break;
        }
        std::ifstream in(dir / "ns.txt");
        double ns = 0;
        in >> ns;
        state.SetIterationTime(ns * 1e-9);
    }
}

BENCHMARK(Load);
BENCHMARK(Save);
BENCHMARK(LoadAndSave);
BENCHMARK(StandardFormatterLoadAndSave)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLarge)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteLarge)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndSaveLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(StandardFormatterLoadAndSaveLarge)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Prints the ratios of the standard formatter's time to ours after the table, and the growth
// of the large save's cost curves.
class RatioReporter : public wy::bench::CurveReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred)
                times_[r.benchmark_name()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        CurveReporter::ReportRuns(runs);
    }
    void Finalize() override {
        CurveReporter::Finalize();
        Ratio("catalogues", "LoadAndSave", "StandardFormatterLoadAndSave");
        Ratio("the large save", "LoadAndSaveLarge", "StandardFormatterLoadAndSaveLarge");
    }
    void Ratio(const char* what, const std::string& oursName, const std::string& theirsName) {
        auto ours = times_.find(oursName);
        auto theirs = times_.find(theirsName + "/iterations:1/manual_time");
        if (ours != times_.end() && theirs != times_.end() && ours->second > 0)
            std::printf("standard formatter / ours (load and save of %s): %.1fx\n", what,
                        theirs->second / ours->second);
    }

  private:
    std::map<std::string, double> times_;  // seconds per iteration
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
