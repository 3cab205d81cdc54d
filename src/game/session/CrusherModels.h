#pragma once
// Crusher models, authored as box trees under assets/Crushers/. Every model has the layout the
// crusher relies on: child 0 is the frame, and the frame's children 1 and 2 each carry, as their
// child 1, a plate whose collider is switched off when the vehicle drops.
#include <string>

#include "platform/ClassState.h"
#include "platform/GameObject.h"

namespace wy {

class CrusherModels {
  public:
    // Builds "Crushers/<Name>" (the catalogue's model name); null, logged, when it is missing.
    // A model's file is parsed once per assets folder; the menu builds every model each visit.
    static GameObject* Create(const std::string& model, Vector3 position, Quaternion rotation,
                              Transform* parent = nullptr, bool withColliders = true);

    static const ClassState classState;  // the parsed models
};

}  // namespace wy
