#pragma once
// Builds a level object from its asset "Levels/Level N": road, ramps, obstacles and loose
// crates, water, the start, the checkpoints in driving order, the fail zones, the finish and the
// crusher, plus the road's centre line.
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
