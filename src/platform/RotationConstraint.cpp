/*
 * Blends from the object's current rotation each frame, so a weight of 0.5 halves the remaining
 * angle every time instead of holding a midpoint.
 */
#include "platform/RotationConstraint.h"

#include <algorithm>

namespace wy {

void RotationConstraint::LateUpdate() {
    if (!constraintActive || sources.empty() || !sources.front().sourceTransform) return;
    const auto& source = sources.front();
    const Quaternion target = source.sourceTransform->transform().rotation();
    transform().rotation(
        Quaternion::Slerp(transform().rotation(), target, std::clamp(source.weight, 0.0f, 1.0f)));
}

}  // namespace wy
