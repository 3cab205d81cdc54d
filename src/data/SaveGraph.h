#pragma once
// The save file's object graph: binds a stream to the saved records (by class name and library,
// nothing else), writes the records as the standard binary formatter lays them out, and prints a
// graph as JSON.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameData.h"
#include "data/Nrbf.h"

namespace wy {

class SaveFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SaveGraph {
  public:
    static constexpr std::string_view kBaseLibrary =
        "Base, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view kGameLibrary =
        "Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    static std::vector<uint8_t> Write(const GameData& data);
    // Throws SaveFormatError (bad stream or a graph that is not a saved GameData).
    static std::shared_ptr<GameData> Read(std::span<const uint8_t> bytes,
                                          const nrbf::Limits& limits = {});
    // The graph as JSON: objects with "$class" and their members in stream order (a member the
    // stream writes twice appears once, under its plain name), lists as arrays, enumerations as
    // numbers. Validates the graph as Read does, then prints it to `out` in chunks; a printout
    // that would grow past the file's build budget stops with SaveFormatError (what was printed
    // by then stays printed).
    static void DumpJson(std::span<const uint8_t> bytes, std::ostream& out,
                         const nrbf::Limits& limits = {});
    static std::string DumpJson(std::span<const uint8_t> bytes);
    // The configuration's saved members as one JSON object (each once, under its plain name).
    static std::string Json(const GameConfig& config);
};

}  // namespace wy
