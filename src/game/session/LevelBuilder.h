#pragma once
// Builds a level object from its asset "Levels/Level N": road, ramps, obstacles and loose
// crates, water, the start, the checkpoints in driving order, the fail zones, the finish and the
// crusher, plus the road's centre line.
//
// The asset (tools/content/make_levels.py writes the shipped ones), positions in metres, y up,
// rotations as Euler degrees [x, y, z]:
//   "start":       {"position", "rotation"}                       required
//   "road", "ramps", "obstacles": [{"position", "size", "rotation"}]   solid boxes ("road"
//   required) "crates":      [{... , "mass"}]                                 loose boxes "water":
//   [{...}]                                          looks only "checkpoints": [{...}]  trigger
//   boxes in driving order          at least one required "failZones":   [{..., "kind": "water" |
//   "pit" | "side"}]        trigger boxes "finish":      {"position", "size", "rotation"} trigger
//   box, required "crusher":     {"position", "rotation", "trigger": {"position", "size"},
//                   "stop": {"position", "size"}, "spawn": {"position"},
//                   "camera": {"position", "lookAt"}}               parts relative to the crusher
//   "path":        [{"p": [x, y, z], "speed": km/h}]                the road's centre line
//   "timeLimit":   seconds
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace wy {

// The line along the middle of the road, with the speed advised on it (km/h, 0: none).
class LevelPath : public Component {
  public:
    struct Point {
        Vector3 position;
        float speed = 0;
    };
    std::vector<Point> points;
    float timeLimit = 0;  // game seconds a careful driver needs at most
};

class LevelBuilder {
  public:
    // Loads and builds level `number`; null, with a log line naming the level, when the asset is
    // missing or malformed.
    static GameObject* Load(int number);
    // Builds from JSON; null and `error` set when it lacks a start, a finish or checkpoints, or
    // a piece is malformed.
    static GameObject* Build(const nlohmann::json& level, const std::string& name,
                             std::string& error);
};

}  // namespace wy
