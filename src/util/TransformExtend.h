#pragma once
// Transform shortcuts: one component of a position, scale or rotation at a time, children as a
// list, recycling children through the object pool, and the render layer of a whole tree.

#include <functional>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Tween.h"

namespace wy {

class TransformExtend {
  public:
    // Hands every child, last first, to the object pool: pooled copies go back to their pools,
    // other children are destroyed.
    static Transform& ClearChild(Transform& t);
    static Transform& RecycleChild(Transform& t) { return ClearChild(t); }
    static std::vector<Transform*> GetChilds(const Transform& t);

    static float GetPosX(const Transform& t) { return t.position().x; }
    static float GetPosY(const Transform& t) { return t.position().y; }
    static float GetPosZ(const Transform& t) { return t.position().z; }
    static float GetLocalPosX(const Transform& t) { return t.localPosition().x; }
    static float GetLocalPosY(const Transform& t) { return t.localPosition().y; }
    static float GetLocalPosZ(const Transform& t) { return t.localPosition().z; }

    static void SetPosition(Transform& t, Vector3 p) { t.position(p); }
    static void SetPosition(Transform& t, float x, float y, float z) { t.position({x, y, z}); }
    static void SetLocalPosition(Transform& t, Vector3 p) { t.localPosition(p); }
    static void SetLocalPosition(Transform& t, float x, float y, float z) {
        t.localPosition({x, y, z});
    }
    static void SetX(Transform& t, float v) { t.position(With(t.position(), &Vector3::x, v)); }
    static void SetY(Transform& t, float v) { t.position(With(t.position(), &Vector3::y, v)); }
    static void SetZ(Transform& t, float v) { t.position(With(t.position(), &Vector3::z, v)); }
    static void SetLocalX(Transform& t, float v) {
        t.localPosition(With(t.localPosition(), &Vector3::x, v));
    }
    static void SetLocalY(Transform& t, float v) {
        t.localPosition(With(t.localPosition(), &Vector3::y, v));
    }
    static void SetLocalZ(Transform& t, float v) {
        t.localPosition(With(t.localPosition(), &Vector3::z, v));
    }
    static void AddLocalX(Transform& t, float v) { SetLocalX(t, t.localPosition().x + v); }
    static void AddLocalY(Transform& t, float v) { SetLocalY(t, t.localPosition().y + v); }
    static void AddLocalZ(Transform& t, float v) { SetLocalZ(t, t.localPosition().z + v); }

    static float GetScaleX(const Transform& t) { return t.localScale().x; }
    static float GetScaleY(const Transform& t) { return t.localScale().y; }
    static float GetScaleZ(const Transform& t) { return t.localScale().z; }
    static void SetScale(Transform& t, float s) { t.localScale({s, s, s}); }
    static void SetScale(Transform& t, Vector3 s) { t.localScale(s); }
    static void SetScale(Transform& t, float x, float y, float z) { t.localScale({x, y, z}); }
    static void SetScaleX(Transform& t, float v) {
        t.localScale(With(t.localScale(), &Vector3::x, v));
    }
    static void SetScaleY(Transform& t, float v) {
        t.localScale(With(t.localScale(), &Vector3::y, v));
    }
    static void SetScaleZ(Transform& t, float v) {
        t.localScale(With(t.localScale(), &Vector3::z, v));
    }
    static void SetLocalScale(Transform& t, float v) { SetScale(t, v); }
    static void SetLocalScale(Transform& t, Vector3 v) { t.localScale(v); }

    // Animates the local scale to (endvalue, endvalue, current z); only x or only y with the
    // other two forms. `actionOnDone` (when given) runs at the end.
    static Tween DOLocalScale(Transform& t, float endvalue, float duration,
                              std::function<void()> actionOnDone = {}, Ease ease = Ease::OutQuad);
    static Tween DOLocalScaleX(Transform& t, float endvalue, float duration,
                               std::function<void()> actionOnDone = {}, Ease ease = Ease::OutQuad);
    static Tween DOLocalScaleY(Transform& t, float endvalue, float duration,
                               std::function<void()> actionOnDone = {}, Ease ease = Ease::OutQuad);

    // World Euler angles in degrees.
    static Vector3 GetRotation(const Transform& t) { return t.eulerAngles(); }
    static void SetRotation(Transform& t, Vector3 euler) { t.rotation(Quaternion::Euler(euler)); }
    // Local Euler angles with a z above 180 given as z - 360.
    static Vector3 GetLocalRotation(const Transform& t);
    static void SetLocalRotation(Transform& t, Vector3 euler) {
        t.localRotation(Quaternion::Euler(euler));
    }
    // The Euler z angle as stored (0 to 360).
    static float GetRotation2D(const Transform& t) { return t.eulerAngles().z; }
    static float GetLocalRotation2D(const Transform& t) {
        return t.localRotation().eulerAngles().z;
    }
    static void SetRotation2D(Transform& t, float angle);
    static void SetLocalRotation2D(Transform& t, float angle);

    // The layer of the object and of every descendant.
    static void SetLayer(Transform& t, int layer);

  private:
    // `v` with one component replaced.
    static Vector3 With(Vector3 v, float Vector3::*component, float value) {
        v.*component = value;
        return v;
    }
};

}  // namespace wy
