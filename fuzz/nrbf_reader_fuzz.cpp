// The save-file reader on arbitrary bytes: it must reject or accept, never crash, leak or hang;
// whatever it accepts must write out and read back to the same stream.

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/SaveGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::shared_ptr<wy::GameData> graph;
    try {
        graph = wy::SaveGraph::Read(bytes);
        (void)wy::SaveGraph::DumpJson(bytes);
    } catch (const wy::SaveFormatError&) {
        return 0;
    }
    const auto written = wy::SaveGraph::Write(*graph);
    // Read back with the budget the input had: a compact rewrite of a wasteful input builds the
    // same graph from fewer bytes.
    wy::nrbf::Limits same;
    same.buildBase = same.BuildBudget(bytes.size());
    const auto again = wy::SaveGraph::Read(written, same);
    if (wy::SaveGraph::Write(*again) != written) __builtin_trap();
    return 0;
}
