// Save and load of the catalogues graph, by us and by the standard binary formatter under Mono
// (C# classes from tests/data/interop, compiled into a temporary folder), with their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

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

// Mono times its own loop (start-up excluded) and prints nanoseconds per load and save.
void StandardFormatterLoadAndSave(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "wy-bench-mono";
    std::filesystem::create_directories(dir);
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
    const int n = 2000;
    const std::string run = "mono " + (dir / "Interop.exe").string() + " bench " +
                            (kSource / "tests/data/vectors/catalogues.gd").string() + " " +
                            std::to_string(n) + " >" + (dir / "ns.txt").string();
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
    std::filesystem::remove_all(dir);
}

BENCHMARK(Load);
BENCHMARK(Save);
BENCHMARK(LoadAndSave);
BENCHMARK(StandardFormatterLoadAndSave)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// Prints the ratio of the standard formatter's time to ours after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred)
                times_[r.benchmark_name()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ours = times_.find("LoadAndSave");
        auto theirs = times_.find("StandardFormatterLoadAndSave/iterations:1/manual_time");
        if (ours != times_.end() && theirs != times_.end() && ours->second > 0)
            std::printf("standard formatter / ours (load and save of catalogues): %.1fx\n",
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
