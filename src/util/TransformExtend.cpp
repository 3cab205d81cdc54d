/*
 * Implements the transform shortcuts that need more than one line. The three scale animations
 * share ScaleTo and differ only in the end vector they pass; the rotation setters read the current
 * Euler angles, replace z and write the whole rotation back.
 */
#include "util/TransformExtend.h"

#include "util/ObjectPool.h"

namespace wy {

Transform& TransformExtend::ClearChild(Transform& t) {
    const auto children = t.children();  // recycling re-parents, so walk a copy
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty list is skipped.
    for (size_t i = children.size(); i-- > 0;) ObjectPool::Recycle(&children[i]->gameObject());
    return t;
}

std::vector<Transform*> TransformExtend::GetChilds(const Transform& t) {
    return {t.children().begin(), t.children().end()};
}

namespace {

// Each step writes the whole scale vector, so even the one-axis forms write all three axes while
// they run.
Tween ScaleTo(Transform& t, Vector3 to, float duration, std::function<void()> actionOnDone,
              Ease ease) {
    Transform* target = &t;
    Tween tween = Tweens::To([target] { return target->localScale(); },
                             [target](Vector3 s) { target->localScale(s); }, to, duration);
    // Registered under the game object, not the transform; TextExtension ends a running pop
    // through that same target.
    tween.SetEase(ease).SetTarget(&t.gameObject());
    if (actionOnDone) tween.OnComplete(std::move(actionOnDone));
    return tween;
}

}  // namespace

Tween TransformExtend::DOLocalScale(Transform& t, float endvalue, float duration,
                                    std::function<void()> actionOnDone, Ease ease) {
    // The current z is also the end value, so depth scale stays as it was at the call.
    return ScaleTo(t, {endvalue, endvalue, t.localScale().z}, duration, std::move(actionOnDone),
                   ease);
}

Tween TransformExtend::DOLocalScaleX(Transform& t, float endvalue, float duration,
                                     std::function<void()> actionOnDone, Ease ease) {
    return ScaleTo(t, With(t.localScale(), &Vector3::x, endvalue), duration,
                   std::move(actionOnDone), ease);
}

Tween TransformExtend::DOLocalScaleY(Transform& t, float endvalue, float duration,
                                     std::function<void()> actionOnDone, Ease ease) {
    return ScaleTo(t, With(t.localScale(), &Vector3::y, endvalue), duration,
                   std::move(actionOnDone), ease);
}

Vector3 TransformExtend::GetLocalRotation(const Transform& t) {
    Vector3 e = t.localRotation().eulerAngles();
    // Gives small negative turns their sign: 350 becomes -10, while 180 stays 180.
    if (e.z > 180) e.z -= 360;
    return e;
}

void TransformExtend::SetRotation2D(Transform& t, float angle) {
    t.rotation(Quaternion::Euler(With(t.eulerAngles(), &Vector3::z, angle)));
}

void TransformExtend::SetLocalRotation2D(Transform& t, float angle) {
    t.localRotation(Quaternion::Euler(With(t.localRotation().eulerAngles(), &Vector3::z, angle)));
}

void TransformExtend::SetLayer(Transform& t, int layer) {
    t.gameObject().layer = layer;
    // Recurses depth first, setting a parent before its children; a leaf ends the recursion.
    for (auto* child : t.children()) SetLayer(*child, layer);
}

}  // namespace wy
