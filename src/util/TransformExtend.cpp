#include "util/TransformExtend.h"

#include "util/ObjectPool.h"

namespace wy {

Transform& TransformExtend::ClearChild(Transform& t) {
    const auto children = t.children();  // recycling re-parents, so walk a copy
    for (size_t i = children.size(); i-- > 0;) ObjectPool::Recycle(&children[i]->gameObject());
    return t;
}

std::vector<Transform*> TransformExtend::GetChilds(const Transform& t) {
    return t.children();
}

void TransformExtend::SetX(Transform& t, float v) {
    Vector3 p = t.position();
    p.x = v;
    t.position(p);
}
void TransformExtend::SetY(Transform& t, float v) {
    Vector3 p = t.position();
    p.y = v;
    t.position(p);
}
void TransformExtend::SetZ(Transform& t, float v) {
    Vector3 p = t.position();
    p.z = v;
    t.position(p);
}
void TransformExtend::SetLocalX(Transform& t, float v) {
    Vector3 p = t.localPosition();
    p.x = v;
    t.localPosition(p);
}
void TransformExtend::SetLocalY(Transform& t, float v) {
    Vector3 p = t.localPosition();
    p.y = v;
    t.localPosition(p);
}
void TransformExtend::SetLocalZ(Transform& t, float v) {
    Vector3 p = t.localPosition();
    p.z = v;
    t.localPosition(p);
}
void TransformExtend::SetScaleX(Transform& t, float v) {
    Vector3 s = t.localScale();
    s.x = v;
    t.localScale(s);
}
void TransformExtend::SetScaleY(Transform& t, float v) {
    Vector3 s = t.localScale();
    s.y = v;
    t.localScale(s);
}
void TransformExtend::SetScaleZ(Transform& t, float v) {
    Vector3 s = t.localScale();
    s.z = v;
    t.localScale(s);
}

namespace {

Tween ScaleTo(Transform& t, Vector3 to, float duration, std::function<void()> actionOnDone,
              Ease ease) {
    Transform* target = &t;
    Tween tween = Tweens::To([target] { return target->localScale(); },
                             [target](Vector3 s) { target->localScale(s); }, to, duration);
    tween.SetEase(ease).SetTarget(&t.gameObject());
    if (actionOnDone) tween.OnComplete(std::move(actionOnDone));
    return tween;
}

}  // namespace

Tween TransformExtend::DOLocalScale(Transform& t, float endvalue, float duration,
                                    std::function<void()> actionOnDone, Ease ease) {
    return ScaleTo(t, {endvalue, endvalue, t.localScale().z}, duration, std::move(actionOnDone),
                   ease);
}

Tween TransformExtend::DOLocalScaleX(Transform& t, float endvalue, float duration,
                                     std::function<void()> actionOnDone, Ease ease) {
    Vector3 s = t.localScale();
    s.x = endvalue;
    return ScaleTo(t, s, duration, std::move(actionOnDone), ease);
}

Tween TransformExtend::DOLocalScaleY(Transform& t, float endvalue, float duration,
                                     std::function<void()> actionOnDone, Ease ease) {
    Vector3 s = t.localScale();
    s.y = endvalue;
    return ScaleTo(t, s, duration, std::move(actionOnDone), ease);
}

Vector3 TransformExtend::GetLocalRotation(const Transform& t) {
    Vector3 e = t.localRotation().eulerAngles();
    if (e.z > 180) e.z -= 360;
    return e;
}

void TransformExtend::SetRotation2D(Transform& t, float angle) {
    Vector3 e = t.eulerAngles();
    e.z = angle;
    t.rotation(Quaternion::Euler(e));
}

void TransformExtend::SetLocalRotation2D(Transform& t, float angle) {
    Vector3 e = t.localRotation().eulerAngles();
    e.z = angle;
    t.localRotation(Quaternion::Euler(e));
}

void TransformExtend::SetLayer(Transform& t, int layer) {
    t.gameObject().layer = layer;
    for (auto* child : t.children()) SetLayer(*child, layer);
}

}  // namespace wy
