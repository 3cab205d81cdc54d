/*
 * Small constexpr value helpers: products taken axis by axis, giving a vector and not a dot
 * product, and plain records pairing a gravity with an initial velocity, as scalars or per axis.
 */
#pragma once
// Component-wise vector products and the two jump-parameter records.

#include "platform/Math.h"

namespace wy {

class VectorExtend {
  public:
    // Multi((1, 2, 3), (2, 0, 4)) gives (2, 0, 12).
    static constexpr Vector3 Multi(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector2 Multi(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector3 Multi(Vector3 a, float x, float y, float z) {
        return {a.x * x, a.y * y, a.z * z};
    }
};

struct JumpData {
    float gravity = 0;
    float initialVelocity = 0;
    constexpr JumpData() = default;
    constexpr JumpData(float g, float u) : gravity(g), initialVelocity(u) {}
};

struct JumpData3D {
    Vector3 gravity;
    Vector3 initialVelocity;
    constexpr JumpData3D() = default;
    constexpr JumpData3D(Vector3 g, Vector3 u) : gravity(g), initialVelocity(u) {}
};

}  // namespace wy
