/*
 * Walks two lists in step up to the end of the shorter, skipping null entries, and returns the
 * component for chaining.
 */
#include "util/ShapeTransform.h"

namespace wy {

ShapeTransform* ShapeTransform::SetChildPos(const std::vector<Transform*>* transforms) {
    if (!transforms) return this;
    for (size_t i = 0; i < posList.size() && i < transforms->size(); ++i) {
        Transform* target = (*transforms)[i];
        if (target && posList[i]) target->localPosition(posList[i]->transform().localPosition());
    }
    return this;
}

}  // namespace wy
