#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace wy {

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1) / 2;
        case Ease::InBack: {
            const float c = 1.70158f;
            return t * t * ((c + 1) * t - c);
        }
        case Ease::OutBack: {
            const float c = 1.70158f;
            float u = t - 1;
            return u * u * ((c + 1) * u + c) + 1;
        }
    }
    return t;
}

struct TweenState {
    std::function<void()> capture;     // reads the start value
    std::function<void(float)> apply;  // writes the value at eased progress
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    bool started = false;
    bool realtime = false;
    bool dead = false;
    Ease ease = Ease::OutQuad;
    std::string id;
    bool hasTarget = false;
    const Object* targetRaw = nullptr;
    std::weak_ptr<Object> target;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    int loops = 1;
    bool yoyo = false;
    int loopIndex = 0;
};

namespace {

std::vector<std::shared_ptr<TweenState>>& All() {
    static std::vector<std::shared_ptr<TweenState>> all;
    return all;
}

void Finish(TweenState& s) {
    if (!s.started) {
        s.capture();
        s.started = true;
    }
    bool backwards = s.yoyo && (s.loopIndex % 2 == 1);
    s.apply(backwards ? 0.0f : 1.0f);
    s.dead = true;
    if (s.onComplete) {
        auto fn = s.onComplete;
        fn();
    }
}

bool TargetGone(const TweenState& s) {
    return s.hasTarget && s.target.expired();
}

template <typename T>
Tween Make(std::function<T()> get, std::function<void(T)> set, T to, float duration,
           T (*lerp)(T, T, float)) {
    auto s = std::make_shared<TweenState>();
    auto from = std::make_shared<T>();
    s->capture = [get, from] { *from = get(); };
    s->apply = [set, from, to, lerp](float k) { set(lerp(*from, to, k)); };
    s->duration = std::max(0.0f, duration);
    All().push_back(s);
    return Tween(s);
}

float LerpF(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector3 LerpV(Vector3 a, Vector3 b, float t) {
    return Vector3::Lerp(a, b, t);
}
Quaternion LerpQ(Quaternion a, Quaternion b, float t) {
    return Quaternion::Slerp(a, b, t);
}
Color LerpC(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

}  // namespace

Tween& Tween::SetEase(Ease e) {
    if (s_) s_->ease = e;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (s_) s_->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetId(std::string id) {
    if (s_) s_->id = std::move(id);
    return *this;
}
Tween& Tween::SetUpdate(bool realtime) {
    if (s_) s_->realtime = realtime;
    return *this;
}
Tween& Tween::SetTarget(Object* target) {
    if (s_) {
        s_->hasTarget = target != nullptr;
        s_->targetRaw = target;
        s_->target = target ? target->weak_from_this() : std::weak_ptr<Object>();
    }
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (s_) s_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (s_) s_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::SetLoops(int loops, bool yoyo) {
    if (s_) {
        s_->loops = loops == 0 ? 1 : loops;
        s_->yoyo = yoyo;
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (!s_ || s_->dead) return;
    if (complete && !TargetGone(*s_)) {
        Finish(*s_);
    } else {
        s_->dead = true;
    }
}

bool Tween::IsActive() const {
    return s_ && !s_->dead && !TargetGone(*s_);
}

Tween Tweens::To(std::function<float()> g, std::function<void(float)> s, float to, float d) {
    return Make<float>(std::move(g), std::move(s), to, d, &LerpF);
}
Tween Tweens::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 to, float d) {
    return Make<Vector3>(std::move(g), std::move(s), to, d, &LerpV);
}
Tween Tweens::To(std::function<Quaternion()> g, std::function<void(Quaternion)> s, Quaternion to,
                 float d) {
    return Make<Quaternion>(std::move(g), std::move(s), to, d, &LerpQ);
}
Tween Tweens::To(std::function<Color()> g, std::function<void(Color)> s, Color to, float d) {
    return Make<Color>(std::move(g), std::move(s), to, d, &LerpC);
}
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> set) {
    return To([from] { return from; }, std::move(set), to, duration);
}

Tween Tweens::DOMove(Transform& t, Vector3 to, float d) {
    Transform* p = &t;
    return To([p] { return p->position(); }, [p](Vector3 v) { p->position(v); }, to, d)
        .SetTarget(&t.gameObject());
}
Tween Tweens::DOLocalMove(Transform& t, Vector3 to, float d) {
    Transform* p = &t;
    return To([p] { return p->localPosition(); }, [p](Vector3 v) { p->localPosition(v); }, to, d)
        .SetTarget(&t.gameObject());
}
Tween Tweens::DORotate(Transform& t, Quaternion to, float d) {
    Transform* p = &t;
    return To([p] { return p->rotation(); }, [p](Quaternion q) { p->rotation(q); }, to, d)
        .SetTarget(&t.gameObject());
}
Tween Tweens::DOLocalRotate(Transform& t, Quaternion to, float d) {
    Transform* p = &t;
    return To([p] { return p->localRotation(); }, [p](Quaternion q) { p->localRotation(q); }, to, d)
        .SetTarget(&t.gameObject());
}
Tween Tweens::DOScale(Transform& t, Vector3 to, float d) {
    Transform* p = &t;
    return To([p] { return p->localScale(); }, [p](Vector3 v) { p->localScale(v); }, to, d)
        .SetTarget(&t.gameObject());
}

int Tweens::Kill(const std::string& id, bool complete) {
    int n = 0;
    auto snapshot = All();
    for (auto& s : snapshot) {
        if (!s->dead && s->id == id) {
            Tween(s).Kill(complete);
            ++n;
        }
    }
    return n;
}

int Tweens::Kill(const Object* target, bool complete) {
    int n = 0;
    auto snapshot = All();
    for (auto& s : snapshot) {
        if (!s->dead && s->hasTarget && s->targetRaw == target) {
            Tween(s).Kill(complete);
            ++n;
        }
    }
    return n;
}

void Tweens::KillAll() {
    for (auto& s : All()) s->dead = true;
    All().clear();
}

bool Tweens::IsTweening(const std::string& id) {
    return std::any_of(All().begin(), All().end(),
                       [&](auto& s) { return !s->dead && !TargetGone(*s) && s->id == id; });
}

bool Tweens::IsTweening(const Object* target) {
    return std::any_of(All().begin(), All().end(), [&](auto& s) {
        return !s->dead && !TargetGone(*s) && s->hasTarget && s->targetRaw == target;
    });
}

size_t Tweens::ActiveCount() {
    return static_cast<size_t>(std::count_if(All().begin(), All().end(),
                                             [](auto& s) { return !s->dead && !TargetGone(*s); }));
}

void Tweens::Update(float dt, float udt) {
    auto& all = All();
    size_t n = all.size();
    for (size_t i = 0; i < n && i < all.size(); ++i) {
        auto s = all[i];
        if (s->dead) continue;
        if (TargetGone(*s)) {
            s->dead = true;
            continue;
        }
        float step = s->realtime ? udt : dt;
        if (s->delay > 0) {
            s->delay -= step;
            if (s->delay > 0) continue;
            step = -s->delay;
            s->delay = 0;
        }
        if (!s->started) {
            s->capture();
            s->started = true;
        }
        s->elapsed += step;
        if (s->duration <= 0 || s->elapsed >= s->duration) {
            bool more = s->loops < 0 || s->loopIndex + 1 < s->loops;
            if (more) {
                bool backwards = s->yoyo && (s->loopIndex % 2 == 1);
                s->apply(Evaluate(s->ease, backwards ? 0.0f : 1.0f));
                ++s->loopIndex;
                s->elapsed = s->duration > 0 ? std::fmod(s->elapsed, s->duration) : 0;
                continue;
            }
            if (s->onUpdate) s->onUpdate();
            Finish(*s);
            continue;
        }
        float k = s->elapsed / s->duration;
        bool backwards = s->yoyo && (s->loopIndex % 2 == 1);
        s->apply(Evaluate(s->ease, backwards ? 1 - k : k));
        if (s->onUpdate) s->onUpdate();
    }
    all.erase(std::remove_if(all.begin(), all.end(), [](auto& s) { return s->dead; }), all.end());
}

}  // namespace wy
