#pragma once
// Keeps an object turned the way its first source is turned (a name tag facing the camera).

#include <vector>

#include "platform/GameObject.h"

namespace wy {

class RotationConstraint : public Component {
  public:
    struct Source {
        Ref<GameObject> sourceTransform;
        float weight = 1;
    };
    std::vector<Source> sources;
    bool constraintActive = false;

    // Turns the object between its own rotation and the first source's, by that source's
    // weight, after everything else has moved this frame.
    void LateUpdate() override;
};

}  // namespace wy
