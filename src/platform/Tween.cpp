#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/HugePages.h"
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
    // What a kill by id or target reads comes first, beside the handle's reference counts.
    std::string id;
    bool dead = false;
    bool hasTarget = false;
    const Object* targetRaw = nullptr;
    std::weak_ptr<Object> target;
    std::function<void()> capture;     // reads the start value
    std::function<void(float)> apply;  // writes the value at eased progress
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    bool started = false;
    bool realtime = false;
    Ease ease = Ease::OutQuad;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    int loops = 1;
    bool yoyo = false;
    int loopIndex = 0;
    uint64_t serial = 0;  // creation order
    uint32_t index = 0;   // its flag in the registry's list of tweens live under their id
};

namespace {

// The tweens given each id: the ids in the order first given, each with its tweens (the first
// kept in place, as most ids have one; the others in a list of their own), and an
// open-addressed table of their positions, at most four fifths full. A look-up reads a table
// slot or a few and one entry of one cache line, instead of a chain of nodes scattered over the
// heap, so killing many tweens by id stays cheap when there are many; the table and the entries
// of many ids lie in huge pages, so a look-up at random into them walks no page tables.
class IdIndex {
  public:
    using Handle = std::shared_ptr<TweenState>;
    struct Entry {
        size_t hash;
        std::string id;
        Handle first;
        uint32_t more = 0;        // position + 1 in the lists of further tweens; 0: none
        uint32_t firstIndex = 0;  // the first's flag when it was given this id
    };

    void Add(const std::string& id, const Handle& s) {
        const size_t h = std::hash<std::string>{}(id);
        Entry* e = Find(id, h);
        if (!e) e = Insert(id, h);
        if (!e->first) {
            e->first = s;
            e->firstIndex = s->index;
            return;
        }
        if (!e->more) {
            more_.emplace_back();
            e->more = static_cast<uint32_t>(more_.size());
        }
        more_[e->more - 1].push_back(s);
    }
    const Entry* Find(const std::string& id) const {
        return const_cast<IdIndex*>(this)->Find(id, std::hash<std::string>{}(id));
    }
    // The further tweens of an entry that has them.
    const std::vector<Handle>& More(const Entry& e) const { return more_[e.more - 1]; }
    void Clear() {
        entries_.clear();
        slots_.clear();
        more_.clear();
    }

  private:
    struct Slot {
        uint32_t tag = 0;    // the high half of the hash
        uint32_t entry = 0;  // position + 1; 0 is a free slot
    };
    static uint32_t Tag(size_t h) { return static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32); }

    Entry* Find(const std::string& id, size_t h) {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot slot = slots_[i];
            if (!slot.entry) return nullptr;
            if (slot.tag != Tag(h)) continue;
            Entry& e = entries_[slot.entry - 1];
            if (e.id == id) return &e;
        }
    }
    Entry* Insert(const std::string& id, size_t h) {
        if ((entries_.size() + 1) * 5 > slots_.size() * 4) {
            slots_.assign(std::max<size_t>(64, slots_.size() * 2), Slot{});
            for (size_t i = 0; i < entries_.size(); ++i) Place(entries_[i].hash, i + 1);
        }
        entries_.push_back({h, id, nullptr, 0, 0});
        Place(h, entries_.size());
        return &entries_.back();
    }
    void Place(size_t h, size_t entry) {
        const size_t mask = slots_.size() - 1;
        size_t i = h & mask;
        while (slots_[i].entry) i = (i + 1) & mask;
        slots_[i] = {Tag(h), static_cast<uint32_t>(entry)};
    }

    std::vector<Entry, HugePageAllocator<Entry>> entries_;
    std::vector<Slot, HugePageAllocator<Slot>> slots_;
    std::vector<std::vector<Handle>> more_;
};

// The running tweens in creation order, with indices by id and by target so that killing or
// asking about one costs what it finds. The indices keep entries of tweens that died or were
// given another id since; those are skipped, and dropped once they outnumber the tweens.
struct Registry {
    std::vector<std::shared_ptr<TweenState>> all;
    // By a tween's index: 1 while it lives and keeps the id it had when given the index (a
    // tween given another id takes a new index). Killing the only tween of an id reads this
    // beside the index entry and writes the tween, reading nothing of it.
    std::vector<uint8_t> live;
    IdIndex byId;
    std::unordered_map<const Object*, std::vector<std::shared_ptr<TweenState>>> byTarget;
    uint64_t nextSerial = 0;
    size_t stale = 0;

    void Rebuild() {
        byId.Clear();
        byTarget.clear();
        live.clear();
        for (auto& s : all) {
            if (s->dead) continue;
            Index(*s);
            if (!s->id.empty()) byId.Add(s->id, s);
            if (s->hasTarget) byTarget[s->targetRaw].push_back(s);
        }
        stale = 0;
    }
    void Index(TweenState& s) {
        s.index = static_cast<uint32_t>(live.size());
        live.push_back(!s.dead);
    }
    void MarkDead(TweenState& s) {
        if (s.dead) return;
        s.dead = true;
        live[s.index] = 0;
    }
    // The live tweens of one index entry, in creation order.
    template <typename List, typename Match>
    static void Collect(const List& list, Match match,
                        std::vector<std::shared_ptr<TweenState>>& out) {
        for (auto& s : list)
            if (s && !s->dead && match(*s)) out.push_back(s);
    }
    static void InCreationOrder(std::vector<std::shared_ptr<TweenState>>& out) {
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->serial < b->serial; });
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    std::vector<std::shared_ptr<TweenState>> WithId(const std::string& id) {
        std::vector<std::shared_ptr<TweenState>> out;
        const IdIndex::Entry* e = byId.Find(id);
        if (!e) return out;
        auto match = [&](const TweenState& s) { return s.id == id; };
        Collect(std::span(&e->first, 1), match, out);
        if (e->more) Collect(byId.More(*e), match, out);
        InCreationOrder(out);
        return out;
    }
    // The one tween with this id when it is the only one ever given it (the usual case), so
    // that killing it needs no list; null when it is gone or there may be others. It reads
    // the index alone, not the tween; the index holds the tween, so the caller need not,
    // unless it runs callbacks.
    const IdIndex::Entry* OnlyWithId(const std::string& id, bool& others) {
        const IdIndex::Entry* e = byId.Find(id);
        others = e && e->more;
        if (!e || others || !live[e->firstIndex]) return nullptr;
        return e;
    }
    std::vector<std::shared_ptr<TweenState>> OnTarget(const Object* target) {
        std::vector<std::shared_ptr<TweenState>> out;
        auto it = byTarget.find(target);
        if (it == byTarget.end()) return out;
        Collect(
            it->second, [&](const TweenState& s) { return s.hasTarget && s.targetRaw == target; },
            out);
        InCreationOrder(out);
        return out;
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
    R().MarkDead(s);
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
    R().Index(*s);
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
        if (!s_->id.empty()) {
            ++R().stale;
            if (!s_->dead) R().live[s_->index] = 0;  // its old id's entry names it no more
        }
        R().Index(*s_);
        s_->id = std::move(id);
        if (!s_->id.empty()) R().byId.Add(s_->id, s_);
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
        R().MarkDead(*s_);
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
    bool others = false;
    if (const auto* only = R().OnlyWithId(id, others)) {
        // A plain kill writes the tween's flag and reads nothing of it; a completion may run
        // anything (kill every tween, the index with them), so the tween is held while it does.
        if (complete) {
            Tween(only->first).Kill(true);
        } else {
            only->first->dead = true;
            R().live[only->firstIndex] = 0;
        }
        return 1;
    }
    return others ? KillEach(R().WithId(id), complete) : 0;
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
            R().MarkDead(*s);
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
