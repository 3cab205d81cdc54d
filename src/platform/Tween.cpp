#include "platform/Tween.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // What a kill by target reads comes first, beside the handle's reference counts. Whether
    // the tween lives is its byte in the registry's list of flags (see Registry::live), so that
    // killing it by id writes that byte alone.
    std::string id;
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
    uint32_t index = 0;   // its flag in the registry's list; 0 (always clear) once it left the list
};

namespace {

// The tweens given each id: the ids in the order first given, each with its tweens (the first
// kept apart, as most ids have one; the others in a list of their own), and an open-addressed
// table of their positions, at most four fifths full. A slot is four bytes, the entry's
// position with the high bits of the id's hash above it, so the table of 100,000 ids takes
// 512 KB, half a core's second-level cache, where one of eight bytes took 1 MB. What a look-up
// reads after its slot lies in arrays of its own: the id's text, then the 8 bytes that name its
// first tween's flag and its further tweens; the hash (read to grow the table) and the first
// tween's handle (read to complete it or to list an id's tweens) lie apart. Large arrays lie in
// huge pages, so a look-up at random into them walks no page tables.
class IdIndex {
  public:
    using Handle = std::shared_ptr<TweenState>;
    static constexpr uint32_t kNone = ~0u;
    // Slots a look-up reads at once; the table's first slots are repeated after its end so
    // that four in a row never wrap.
    static constexpr size_t kGroup = 4;  // as the look-up is written
    struct Entry {
        uint32_t firstIndex = 0;  // the first's flag when it was given this id
        uint32_t more = 0;        // position + 1 in the lists of further tweens; 0: none
    };

    void Add(const std::string& id, const Handle& s) {
        const size_t h = std::hash<std::string>{}(id);
        uint32_t e = Find(id, h);
        if (e == kNone) e = Insert(id, h);
        if (!firsts_[e]) {
            firsts_[e] = s;
            entries_[e].firstIndex = s->index;
            return;
        }
        Entry& entry = entries_[e];
        if (!entry.more) {
            more_.emplace_back();
            entry.more = static_cast<uint32_t>(more_.size());
        }
        more_[entry.more - 1].push_back(s);
    }
    // The position of the id's entry, or kNone.
    uint32_t Find(const std::string& id) const { return Find(id, std::hash<std::string>{}(id)); }
    const Entry& At(uint32_t e) const { return entries_[e]; }
    const Handle& First(uint32_t e) const { return firsts_[e]; }
    // The further tweens of an entry that has them.
    const std::vector<Handle>& More(const Entry& e) const { return more_[e.more - 1]; }
    void Clear() {
        texts_.clear();
        entries_.clear();
        hashes_.clear();
        firsts_.clear();
        slots_.clear();
        more_.clear();
        low_ = 0;
    }

  private:
    // The high bits of the hash above the slot's position bits (its low bits pick the slot).
    uint32_t Tag(size_t h) const {
        return static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32) & ~low_;
    }

    // Reads the slots four at a time and tells which hold the tag before the first free one
    // without a branch apiece, so that the look-up takes the same path nearly every time and the
    // processor runs on into the caller's next look-up while this one waits for its slot.
    uint32_t Find(const std::string& id, size_t h) const {
        if (slots_.empty()) return kNone;
        const uint32_t tag = Tag(h), high = ~low_;
        for (size_t i = h & low_;; i = (i + kGroup) & low_) {
            const uint32_t* g = &slots_[i];
            unsigned match, free;
#if defined(__SSE2__)
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
            const __m128i tags = _mm_and_si128(four, _mm_set1_epi32(static_cast<int>(high)));
            match = static_cast<unsigned>(_mm_movemask_ps(
                _mm_castsi128_ps(_mm_cmpeq_epi32(tags, _mm_set1_epi32(static_cast<int>(tag))))));
            free = static_cast<unsigned>(
                _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, _mm_setzero_si128()))));
#else
            auto bits = [&](auto is) {
                return static_cast<unsigned>(is(g[0])) | static_cast<unsigned>(is(g[1])) << 1 |
                       static_cast<unsigned>(is(g[2])) << 2 | static_cast<unsigned>(is(g[3])) << 3;
            };
            match = bits([&](uint32_t slot) { return (slot & high) == tag; });
            free = bits([](uint32_t slot) { return slot == 0; });
#endif
            match &= (free & (0u - free)) - 1;  // before the first free slot (all: none free)
            for (; match; match &= match - 1) {
                const uint32_t e = (g[std::countr_zero(match)] & low_) - 1;
                if (texts_[e] == id) return e;
            }
            if (free) return kNone;
        }
    }
    uint32_t Insert(const std::string& id, size_t h) {
        if ((texts_.size() + 1) * 5 > Size() * 4) {
            // Positions + 1 stay below the table's size, so they fit its position bits.
            const size_t size = std::max<size_t>(64, Size() * 2);
            slots_.assign(size + kGroup - 1, 0);
            low_ = static_cast<uint32_t>(size - 1);
            for (size_t i = 0; i < hashes_.size(); ++i) Place(hashes_[i], i + 1);
        }
        texts_.push_back(id);
        entries_.emplace_back();
        hashes_.push_back(h);
        firsts_.emplace_back();
        Place(h, texts_.size());
        return static_cast<uint32_t>(texts_.size() - 1);
    }
    void Place(size_t h, size_t entry) {
        size_t i = h & low_;
        while (slots_[i]) i = (i + 1) & low_;
        slots_[i] = Tag(h) | static_cast<uint32_t>(entry);
        if (i < kGroup - 1) slots_[Size() + i] = slots_[i];
    }
    size_t Size() const {
        return slots_.empty() ? 0 : size_t{low_} + 1;
    }

    std::vector<std::string, HugePageAllocator<std::string>> texts_;
    std::vector<Entry, HugePageAllocator<Entry>> entries_;
    std::vector<uint32_t, HugePageAllocator<uint32_t>> slots_;
    uint32_t low_ = 0;  // the table's size - 1: the position bits of a slot
    std::vector<size_t> hashes_;
    std::vector<Handle> firsts_;
    std::vector<std::vector<Handle>> more_;
};

// The running tweens in creation order, with indices by id and by target so that killing or
// asking about one costs what it finds. The indices keep entries of tweens that died or were
// given another id since; those are skipped, and dropped once they outnumber the tweens.
struct Registry {
    std::vector<std::shared_ptr<TweenState>> all;
    // By a tween's index: 1 while it lives. A tween given another id takes a new index, its old
    // one cleared, so an id's entry names a live tween only while that tween keeps the id; a
    // tween that leaves `all` goes to index 0, which stays clear. Killing the only tween of an
    // id reads and writes its byte here beside the id's entry, and nothing of the tween.
    std::vector<uint8_t> live = {0};
    IdIndex byId;
    std::unordered_map<const Object*, std::vector<std::shared_ptr<TweenState>>> byTarget;
    uint64_t nextSerial = 0;
    size_t stale = 0;

    bool Dead(const TweenState& s) const { return !live[s.index]; }
    void Rebuild() {
        byId.Clear();
        byTarget.clear();
        std::vector<uint8_t> was = {0};
        was.swap(live);
        for (auto& s : all) {
            if (!was[s->index]) {
                s->index = 0;
                continue;
            }
            Index(*s, true);
            if (!s->id.empty()) byId.Add(s->id, s);
            if (s->hasTarget) byTarget[s->targetRaw].push_back(s);
        }
        stale = 0;
    }
    void Index(TweenState& s, bool alive) {
        s.index = static_cast<uint32_t>(live.size());
        live.push_back(alive);
    }
    void MarkDead(TweenState& s) { live[s.index] = 0; }
    // The live tweens of one index entry, in creation order.
    template <typename List, typename Match>
    void Collect(const List& list, Match match,
                 std::vector<std::shared_ptr<TweenState>>& out) const {
        for (auto& s : list)
            if (s && !Dead(*s) && match(*s)) out.push_back(s);
    }
    static void InCreationOrder(std::vector<std::shared_ptr<TweenState>>& out) {
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->serial < b->serial; });
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    std::vector<std::shared_ptr<TweenState>> WithId(const std::string& id) {
        std::vector<std::shared_ptr<TweenState>> out;
        const uint32_t e = byId.Find(id);
        if (e == IdIndex::kNone) return out;
        auto match = [&](const TweenState& s) { return s.id == id; };
        Collect(std::span(&byId.First(e), 1), match, out);
        if (byId.At(e).more) Collect(byId.More(byId.At(e)), match, out);
        InCreationOrder(out);
        return out;
    }
    // The entry of the one tween with this id when it is the only one ever given it (the usual
    // case), so that killing it needs no list; kNone when it is gone or there may be others. It
    // reads the index alone, not the tween; the index holds the tween, so the caller need not,
    // unless it runs callbacks.
    uint32_t OnlyWithId(const std::string& id, bool& others) const {
        const uint32_t e = byId.Find(id);
        if (e == IdIndex::kNone) return e;
        const IdIndex::Entry& entry = byId.At(e);
        others = entry.more != 0;
        return others || !live[entry.firstIndex] ? IdIndex::kNone : e;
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
    R().Index(*s, true);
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
        auto& r = R();
        const bool alive = !r.Dead(*s_);
        if (!s_->id.empty()) ++r.stale;
        r.live[s_->index] = 0;  // its old id's entry names it no more
        if (alive)
            r.Index(*s_, true);
        else
            s_->index = 0;  // a dead tween stays at the clear flag
        s_->id = std::move(id);
        if (!s_->id.empty()) r.byId.Add(s_->id, s_);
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
    if (!s_ || R().Dead(*s_)) return;
    if (complete && !TargetGone(*s_)) {
        Finish(*s_);
    } else {
        R().MarkDead(*s_);
    }
}

bool Tween::IsActive() const {
    return s_ && !R().Dead(*s_) && !TargetGone(*s_);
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
        if (R().Dead(*s)) continue;  // a completion before it killed it already
        Tween(s).Kill(complete);
        ++n;
    }
    return n;
}
}  // namespace

int Tweens::Kill(const std::string& id, bool complete) {
    auto& r = R();
    bool others = false;
    if (const uint32_t only = r.OnlyWithId(id, others); only != IdIndex::kNone) {
        // A plain kill clears the tween's flag and touches nothing of it; a completion may run
        // anything (kill every tween, the index with them), so the tween is held while it does.
        if (complete)
            Tween(r.byId.First(only)).Kill(true);
        else
            r.live[r.byId.At(only).firstIndex] = 0;
        return 1;
    }
    return others ? KillEach(r.WithId(id), complete) : 0;
}

int Tweens::Kill(const Object* target, bool complete) {
    return KillEach(R().OnTarget(target), complete);
}

void Tweens::KillAll() {
    auto& r = R();
    for (auto& s : r.all) {
        r.MarkDead(*s);
        s->index = 0;
    }
    r.all.clear();
    r.Rebuild();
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
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [](auto& s) { return !R().Dead(*s) && !TargetGone(*s); }));
}

void Tweens::Update(float dt, float udt) {
    auto& all = R().all;
    size_t n = all.size();
    for (size_t i = 0; i < n && i < all.size(); ++i) {
        auto s = all[i];
        if (R().Dead(*s)) continue;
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
    auto& r = R();
    std::erase_if(all, [&r](auto& s) {
        if (!r.Dead(*s)) return false;
        s->index = 0;  // its flag is dropped with the others at the next rebuild
        return true;
    });
    r.stale += before - all.size();
    if (r.stale > all.size() + 64) r.Rebuild();
}

}  // namespace wy
