#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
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
    uint64_t serial = 0;  // creation order
};

namespace {

// The running tweens in creation order, with indices by id and by target so that killing or
// asking about one costs what it finds. The indices keep entries of tweens that died or were
// given another id since; those are skipped, and dropped once they outnumber the tweens.
struct Registry {
    std::vector<std::shared_ptr<TweenState>> all;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TweenState>>> byId;
    std::unordered_map<const Object*, std::vector<std::shared_ptr<TweenState>>> byTarget;
    uint64_t nextSerial = 0;
    size_t stale = 0;

    void Rebuild() {
        byId.clear();
        byTarget.clear();
        for (auto& s : all) {
            if (s->dead) continue;
            if (!s->id.empty()) byId[s->id].push_back(s);
            if (s->hasTarget) byTarget[s->targetRaw].push_back(s);
        }
        stale = 0;
    }
    // The live tweens of one index entry, in creation order.
    template <typename Map, typename Key, typename Match>
    std::vector<std::shared_ptr<TweenState>> Find(Map& map, const Key& key, Match match) {
        std::vector<std::shared_ptr<TweenState>> out;
        auto it = map.find(key);
        if (it == map.end()) return out;
        for (auto& s : it->second)
            if (!s->dead && match(*s)) out.push_back(s);
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->serial < b->serial; });
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    std::vector<std::shared_ptr<TweenState>> WithId(const std::string& id) {
        return Find(byId, id, [&](const TweenState& s) { return s.id == id; });
    }
    std::vector<std::shared_ptr<TweenState>> OnTarget(const Object* target) {
        return Find(byTarget, target,
                    [&](const TweenState& s) { return s.hasTarget && s.targetRaw == target; });
    }
};

Registry& R() {
    static Registry r;
    return r;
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
    s->serial = ++R().nextSerial;
    R().all.push_back(s);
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
    if (s_ && s_->id != id) {
        if (!s_->id.empty()) ++R().stale;
        s_->id = std::move(id);
        if (!s_->id.empty()) R().byId[s_->id].push_back(s_);
    }
    return *this;
}
Tween& Tween::SetUpdate(bool realtime) {
    if (s_) s_->realtime = realtime;
    return *this;
}
Tween& Tween::SetTarget(Object* target) {
    if (s_) {
        if (s_->hasTarget) ++R().stale;
        s_->hasTarget = target != nullptr;
        s_->targetRaw = target;
        s_->target = target ? target->weak_from_this() : std::weak_ptr<Object>();
        if (target) R().byTarget[target].push_back(s_);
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

namespace {
int KillEach(const std::vector<std::shared_ptr<TweenState>>& found, bool complete) {
    int n = 0;
    for (auto& s : found) {
        if (s->dead) continue;  // a completion before it killed it already
        Tween(s).Kill(complete);
        ++n;
    }
    return n;
}
}  // namespace

int Tweens::Kill(const std::string& id, bool complete) {
    return KillEach(R().WithId(id), complete);
}

int Tweens::Kill(const Object* target, bool complete) {
    return KillEach(R().OnTarget(target), complete);
}

void Tweens::KillAll() {
    for (auto& s : R().all) s->dead = true;
    R().all.clear();
    R().Rebuild();
}

bool Tweens::IsTweening(const std::string& id) {
    auto found = R().WithId(id);
    return std::any_of(found.begin(), found.end(), [](auto& s) { return !TargetGone(*s); });
}

bool Tweens::IsTweening(const Object* target) {
    auto found = R().OnTarget(target);
    return std::any_of(found.begin(), found.end(), [](auto& s) { return !TargetGone(*s); });
}

size_t Tweens::ActiveCount() {
    auto& all = R().all;
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [](auto& s) { return !s->dead && !TargetGone(*s); }));
}

void Tweens::Update(float dt, float udt) {
    auto& all = R().all;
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
    const size_t before = all.size();
    std::erase_if(all, [](auto& s) { return s->dead; });
    auto& r = R();
    r.stale += before - all.size();
    if (r.stale > all.size() + 64) r.Rebuild();
}

}  // namespace wy
