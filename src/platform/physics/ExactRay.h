/*
 * Finds the nearest hit of a segment among the objects that `accept` lets through. The broadphase
 * calls process for objects whose bounds the ray may cross, process calls Try for the shape or for
 * each child of a compound, and Try overwrites the shared best result only with a strictly nearer
 * hit. Fractions run from 0 at `from` to 1 at `to`, so hits on different shapes compare directly.
 */
#pragma once
// Ray tests with exact answers for boxes and spheres. Bullet's general convex ray cast is
// iterative and misses long flat boxes such as road pieces, so those are solved directly.

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <algorithm>
#include <cmath>

namespace wy::bt {

struct ExactRayResult {
    const btCollisionObject* object = nullptr;
    int part = 0;
    btScalar fraction = 1;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
};

// Accept(const btCollisionObject*) -> bool decides which objects the ray may hit.
template <typename Accept>
bool ExactRaycast(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  Accept&& accept, ExactRayResult& out) {
    struct Cb : btBroadphaseRayCallback {
        const btVector3 from, to;
        Accept& accept;
        ExactRayResult& best;
        Cb(const btVector3& f, const btVector3& t, Accept& a, ExactRayResult& r)
            : from(f), to(t), accept(a), best(r) {
            btVector3 dir = (to - from).normalized();
            for (int i = 0; i < 3; ++i) {
                // A zero component gets a huge inverse in place of a division by zero; the
                // broadphase tests bounds with these values.
                m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
            }
            // The length of the segment, which bounds how far the broadphase looks.
            m_lambda_max = dir.dot(to - from);
        }
        void Try(const btCollisionObject* obj, int part, const btTransform& t,
                 const btCollisionShape* shape) {
            // Starting from the best fraction so far lets each branch give up as soon as its shape
            // cannot be nearer; on a tie the earlier hit stays.
            btScalar f = best.fraction;
            btVector3 n;
            if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                auto* box = static_cast<const btBoxShape*>(shape);
                btVector3 h = box->getHalfExtentsWithMargin();
                // The ray is taken into the box's frame, where the faces lie on the axes. A rigid
                // transform leaves fractions unchanged, so `enter` needs no conversion back.
                btTransform inv = t.inverse();
                btVector3 lf = inv * from, lt = inv * to;
                // Slabs: the ray enters at the latest entry over the three axes.
                btVector3 d = lt - lf;
                btScalar enter = -1, exit = f;
                int axis = -1;
                for (int i = 0; i < 3; ++i) {
                    // A ray parallel to this pair of faces either misses outright or is not
                    // limited by them; dividing by d[i] would blow up.
                    if (std::fabs(d[i]) < btScalar(1e-12)) {
                        if (lf[i] < -h[i] || lf[i] > h[i]) return;
                        continue;
                    }
                    // For h = 1 and a ray from x = -5 to x = 5, d is 10, t0 = 0.4 and t1 = 0.6: it
                    // enters at 0.4 through the -x face.
                    btScalar t0 = (-h[i] - lf[i]) / d[i], t1 = (h[i] - lf[i]) / d[i];
                    if (t0 > t1) std::swap(t0, t1);
                    if (t0 > enter) {
                        enter = t0;
                        axis = i;
                    }
                    exit = std::min(exit, t1);
                }
                // A start inside the box leaves `enter` negative or no axis chosen, and both count
                // as a miss, as for the sphere.
                if (axis < 0 || enter < 0 || enter > exit || !(enter < f)) return;
                f = enter;
                n.setZero();
                // The entered face looks against the ray's travel along that axis.
                n[axis] = d[axis] > 0 ? -1 : 1;
                n = t.getBasis() * n;
            } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
                btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
                btVector3 d = to - from, m = from - t.getOrigin();
                btScalar a = d.dot(d), b = m.dot(d), c = m.dot(m) - r * r;
                if (c <= 0 || a <= 0) return;  // starts inside: no hit, like Bullet
                btScalar disc = b * b - a * c;
                if (disc < 0) return;
                // The smaller root is the near side. Radius 1 at the origin, from x = -5 to x = 5:
                // a = 100, b = -50, c = 24, disc = 100, so param = (50 - 10) / 100 = 0.4.
                btScalar param = (-b - std::sqrt(disc)) / a;
                if (param < 0 || !(param < f)) return;
                f = param;
                n = (from + d * f - t.getOrigin()).normalized();
            } else {
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                btTransform ft, tt;
                ft.setIdentity();
                tt.setIdentity();
                ft.setOrigin(from);
                tt.setOrigin(to);
                // Other shapes go to Bullet's own cast, with the child shape and its world
                // transform, so `part` still names the child that was hit.
                btCollisionWorld::rayTestSingle(ft, tt, const_cast<btCollisionObject*>(obj), shape,
                                                t, cb);
                if (!cb.hasHit() || !(cb.m_closestHitFraction < f)) return;
                f = cb.m_closestHitFraction;
                n = cb.m_hitNormalWorld.normalized();
            }
            best.object = obj;
            best.part = part;
            best.fraction = f;
            best.normal = n;
            best.point = from.lerp(to, f);
        }
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!accept(obj)) return true;
            const btCollisionShape* shape = obj->getCollisionShape();
            const btTransform& wt = obj->getWorldTransform();
            if (shape->isCompound()) {
                auto* c = static_cast<const btCompoundShape*>(shape);
                for (int i = 0; i < c->getNumChildShapes(); ++i)
                    Try(obj, i, wt * c->getChildTransform(i), c->getChildShape(i));
            } else {
                Try(obj, 0, wt, shape);
            }
            return true;
        }
    } cb(from, to, accept, out);
    // `cb` holds `out` by reference, so this also resets the best fraction to 1, and a false
    // return leaves no object from an earlier call.
    out = ExactRayResult{};
    if ((to - from).length2() <= 0) return false;
    world.getBroadphase()->rayTest(from, to, cb);
    return out.object != nullptr;
}

}  // namespace wy::bt
