#pragma once
// Conversions between the runtime's math types and Bullet's. Both use y up and the same
// handedness, so the conversions are component for component.

#include <btBulletDynamicsCommon.h>

#include "platform/Math.h"
#include "platform/physics/PhysicsWorld.h"

namespace wy::bt {

inline btVector3 V(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion Q(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform T(const Pose& p) {
    return btTransform(Q(p.rotation.normalized()), V(p.position));
}
inline Pose P(const btTransform& t) {
    return {V(t.getOrigin()), Q(t.getRotation())};
}
inline Body* BodyOf(const btCollisionObject* o) {
    return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

}  // namespace wy::bt
