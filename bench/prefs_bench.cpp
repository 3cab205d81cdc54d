// The preference store's save: 100 changed keys committed to a real file (WAL, full sync).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

// Beside the build by default: the temp folder may be in memory and hide the sync cost.
fs::path BenchBase() {
    const char* base = std::getenv("WY_BENCH_DIR");
    return base ? base : ".";
}

void BM_SaveHundredChangedKeys(benchmark::State& state) {
    wy::Log::SetLevel(wy::LogLevel::Error);
    const wy::bench::TempDir dir(BenchBase());
    if (!dir.ok()) {
        state.SkipWithError("no directory for the store");
        return;
    }
    wy::PlayerPrefs::Open(dir.path());
    // A store of realistic size: a few hundred keys already there.
    for (int i = 0; i < 400; ++i) wy::PlayerPrefs::SetInt("progress_" + std::to_string(i), i);
    wy::PlayerPrefs::Save();
    std::string keys[100];
    for (int i = 0; i < 100; ++i) keys[i] = "progress_" + std::to_string(i * 3);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < 100; ++i) {
            if (i % 10 == 0)
                wy::PlayerPrefs::SetString(keys[i], "name-" + std::to_string(round));
            else if (i % 10 == 1)
                wy::PlayerPrefs::SetFloat(keys[i], static_cast<float>(round) * 0.5f);
            else
                wy::PlayerPrefs::SetInt(keys[i], round);
        }
        state.ResumeTiming();
        if (!wy::PlayerPrefs::Save()) state.SkipWithError("save failed");
    }
    wy::PlayerPrefs::Close();
}
BENCHMARK(BM_SaveHundredChangedKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
