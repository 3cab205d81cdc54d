#pragma once
// Copies the local positions of a list of reference transforms onto other transforms, entry
// by entry.

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"

namespace wy {

class ShapeTransform : public Component {
  public:
    std::vector<int32_t> steps;
    std::vector<Ref<GameObject>> posList;

    int32_t totalPos() const { return static_cast<int32_t>(posList.size()); }
    // Entry i of `transforms` takes the local position of entry i of posList; extra entries on
    // either side and missing ones are left alone. Without a list nothing happens.
    ShapeTransform* SetChildPos(const std::vector<Transform*>* transforms);
};

}  // namespace wy
