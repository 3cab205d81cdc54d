#include "platform/Engine.h"

#include <algorithm>
#include <queue>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "platform/BlockPool.h"
#include "platform/GameObject.h"
#include "platform/HugePages.h"
#include "platform/Log.h"
#include "platform/Prefetch.h"
#include "platform/SceneManager.h"
#include "platform/Tween.h"

namespace wy {

struct RoutineLinks {
    static uint32_t& First(Component& c) { return c.routinesFirst_; }
    static uint32_t& Last(Component& c) { return c.routinesLast_; }
};

// The live components of one concrete type, in creation order: type lookups walk these
// instead of casting every component.
struct TypeBucket {
    std::vector<Component*> members;
    size_t gone = 0;     // members the destroy pass now running takes
    bool dirty = false;  // holds components destroyed in this pass
};

namespace {

// The destroy pass and the routine passes walk lists that may hold far more items than the
// caches do, in an order they know before they reach each item: they ask for an item's lines
// this many items ahead, so that its reads overlap those of the items before it instead of
// waiting for memory one after the other.
constexpr size_t kAhead = 8;
// From this many items a list's items outgrow a core's second-level cache; shorter lists find
// them cached and skip the asking.
constexpr size_t kFarItems = 4096;
inline bool Far(size_t items) {
    return items >= kFarItems;
}
// A pooled object's block starts with the shared count (its table pointer and two counts),
// before the object.
constexpr size_t kBlockHead = 16;

// Where a suspended routine waits: the list visited every frame (next frame, conditions), the
// list visited at the end of the frame, or a timer queue (seconds). Only routines that may be
// due are visited, always in the order they were started.
enum class Bucket : uint8_t { None, Frame, EndOfFrame, Timer };

// What finding, stopping, resuming and reaping a routine read fills its first cache line; the
// wait's time and condition, read only by timed and conditional waits, the second.
//
// The owner is reached by its pointer: a routine whose owner is destroyed was ended (and taken
// off the owner's list) by the destroy pass before the owner was released, so a routine that
// is not dead has a live owner.
struct alignas(64) RoutineEntry {
    unsigned long long id = 0;  // start order; never given twice in a world
    Component* owner = nullptr;
    std::coroutine_handle<Routine::promise_type> root;
    std::coroutine_handle<> resumePoint;
    int64_t frame = 0;  // frame in which the wait began
    uint32_t slot = 0;
    uint32_t generation = 0;  // rises each time the slot is given back
    // The owner's routines are a list through their slots (slot + 1; 0 ends it), so reaching
    // an owner's routines or leaving them touches the neighbours alone, which were started
    // near it and so lie near it.
    uint32_t prevOfOwner = 0, nextOfOwner = 0;
    WaitKind wait = WaitKind::None;
    bool live = false;  // the slot holds a routine
    bool dead = false;
    bool running = false;
    bool reapQueued = false;
    bool ownerListed = false;
    bool hasPred = false;
    Bucket bucket = Bucket::None;

    double until = 0;
    std::function<bool()> pred;
};
static_assert(sizeof(RoutineEntry) == 128, "a routine fills two cache lines");

// The routines live in slots of fixed chunks: they never move, a RoutineId names its slot and
// the slot's generation, so finding one by id reads that slot alone, and slots given back are
// taken again newest first, so the routines in use stay packed together. Past the first 2 MB
// of slots, chunks are cut from huge pages, so that many routines span few pages.
class RoutineSlots {
  public:
    RoutineSlots() = default;
    RoutineSlots(const RoutineSlots&) = delete;
    RoutineSlots& operator=(const RoutineSlots&) = delete;
    ~RoutineSlots() {
        for (size_t c = 0; c < chunks_.size(); ++c) {
            std::destroy_n(chunks_[c], kChunk);
            if (c < kChunksPerRegion) ::operator delete (chunks_[c], std::align_val_t{64});
        }
        for (void* r : regions_) HugePageFree(r, kHugePageBytes);
    }
    RoutineEntry& operator[](uint32_t slot) { return chunks_[slot / kChunk][slot % kChunk]; }
    uint32_t size() const { return size_; }

    RoutineEntry& Take() {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = size_++;
            if (slot % kChunk == 0) AddChunk();
        }
        RoutineEntry& e = (*this)[slot];
        e.slot = slot;
        e.live = true;
        return e;
    }
    // Clears the slot field by field, so that the second line is written only when a
    // condition was kept there.
    void Give(RoutineEntry& e) {
        if (e.hasPred) e.pred = nullptr;
        e.id = 0;
        e.owner = nullptr;
        e.root = {};
        e.resumePoint = {};
        e.frame = 0;
        ++e.generation;
        e.prevOfOwner = e.nextOfOwner = 0;
        e.wait = WaitKind::None;
        e.live = e.dead = e.running = e.reapQueued = e.ownerListed = e.hasPred = false;
        e.bucket = Bucket::None;
        free_.push_back(e.slot);
    }
    static RoutineId IdOf(const RoutineEntry& e) {
        return RoutineId{(static_cast<unsigned long long>(e.generation) << 32) | (e.slot + 1ull)};
    }
    RoutineEntry* Find(RoutineId id) {
        const auto slot = static_cast<uint32_t>(id.value & 0xffffffffu);
        if (slot == 0 || slot > size_) return nullptr;
        RoutineEntry& e = (*this)[slot - 1];
        return e.live && e.generation == static_cast<uint32_t>(id.value >> 32) ? &e : nullptr;
    }

  private:
    static constexpr uint32_t kChunk = 256;
    static constexpr size_t kChunkBytes = kChunk * sizeof(RoutineEntry);
    static constexpr size_t kChunksPerRegion = kHugePageBytes / kChunkBytes;
    void AddChunk() {
        void* raw;
        const size_t c = chunks_.size();
        if (c < kChunksPerRegion) {
            raw = ::operator new (kChunkBytes, std::align_val_t{64});
        } else {
            if ((c - kChunksPerRegion) % kChunksPerRegion == 0)
                regions_.push_back(HugePageAllocate(kHugePageBytes));
            raw = static_cast<char*>(regions_.back()) +
                  (c - kChunksPerRegion) % kChunksPerRegion * kChunkBytes;
        }
        auto* chunk = static_cast<RoutineEntry*>(raw);
        std::uninitialized_value_construct_n(chunk, kChunk);
        chunks_.push_back(chunk);
    }
    std::vector<RoutineEntry*> chunks_;
    std::vector<void*> regions_;  // huge pages the chunks past the first region are cut from
    std::vector<uint32_t> free_;
    uint32_t size_ = 0;
};

// A list of routines that knows whether it is still in the order they started, so a pass
// over it need not read them all to find out.
struct ById {
    std::vector<RoutineEntry*> items;
    unsigned long long last = 0;
    bool sorted = true;

    void Push(RoutineEntry* e) {
        if (e->id < last) sorted = false;
        last = e->id;
        items.push_back(e);
    }
    void Clear() {
        items.clear();
        last = 0;
        sorted = true;
    }
    void Sort() {
        if (!sorted)
            std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->id < b->id; });
        sorted = true;
        last = items.empty() ? 0 : items.back()->id;
    }
};

struct Timer {
    double until;
    unsigned long long id;
    uint32_t slot;
    bool operator>(const Timer& o) const { return until != o.until ? until > o.until : id > o.id; }
};
// Soonest first. Dropping the timers of routines that are gone filters the heap in place and
// re-heaps it, in time linear in its size.
struct TimerQueue : std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> {
    template <typename Gone>
    void EraseIf(Gone gone) {
        std::erase_if(c, gone);
        std::make_heap(c.begin(), c.end(), comp);
    }
};

struct InvokeEntry {
    Component* owner;
    std::weak_ptr<Object> ownerRef;
    std::string name;
    double due;
    double repeat;  // < 0: once
    bool dead = false;
};

// What one looked-up type matched so far: the buckets of its subtypes, and the buckets not yet
// asked (they were empty when last seen, so there was nothing to ask).
struct TypeQuery {
    size_t seen = 0;
    std::vector<TypeBucket*> matches;
    std::vector<TypeBucket*> unasked;
};

struct World {
    std::unique_ptr<Clock> clock;
    std::thread::id mainThread;
    double fixedAccumulator = 0;

    std::vector<std::shared_ptr<GameObject>> objects;
    std::vector<Component*> components;  // creation order
    // Those with each per-frame hook, creation order.
    std::vector<Component*> fixedUpdaters, updaters, lateUpdaters;
    std::vector<std::unique_ptr<TypeBucket>> buckets;
    std::unordered_map<std::type_index, TypeBucket*> bucketOf;
    std::unordered_map<std::type_index, TypeQuery> queries;
    uint64_t nextComponentSerial = 0, nextObjectSerial = 0;
    std::vector<Component*> scratch;  // per-phase snapshot, reused to keep steps allocation-free
    std::vector<Component*> pendingStart;
    std::vector<Component*> starting;  // the pending list being started; swapped, never freed
    // The first `pendingWaiting` of pendingStart were found waiting (inactive, disabled or not
    // awake) when last looked at, and nothing has been switched on since (`mayStart` false):
    // they would wait again, so the start pass looks only at the entries after them.
    size_t pendingWaiting = 0;
    bool mayStart = false;
    std::vector<Object*> pendingDestroy;

    int buildDepth = 0;
    std::vector<Component*> pendingWake;

    // The lists an activation walk works with, one set for each walk under way (a callback may
    // switch other objects on or off), kept between walks so that a walk allocates nothing.
    struct ActivationLists {
        std::vector<Component*> switchedOff;
        std::vector<GameObject*> stack;
        std::vector<Component*> comps;
    };
    std::vector<std::unique_ptr<ActivationLists>> activationLists;
    size_t activationDepth = 0;

    int activeScene = 1;
    static constexpr int kDontDestroyScene = -1;

    RoutineSlots routines;
    ById frameWaiters;
    ById endWaiters;
    // By slot: the id of the routine there while it waits on a timer, else 0. Dropping the
    // timers of routines that are gone reads this, not the routines.
    std::vector<unsigned long long> timing;
    TimerQueue gameTimers, realTimers;
    size_t staleTimers = 0;                // queued for routines that are gone
    std::vector<RoutineEntry*> visit;      // reused by each pass
    ById toReap;                           // dead, not yet destroyed
    std::vector<RoutineEntry*> reapNow;    // reused by ReapRoutines
    std::vector<RoutineEntry*> dueTimers;  // reused by RunRoutines
    RoutineEntry* current = nullptr;
    // The routine the frame's pass is visiting, and whether it ended during its visit: the pass
    // keeps those in its own list (in the order they started) instead of queueing them.
    RoutineEntry* visiting = nullptr;
    bool visitingEnded = false;
    unsigned long long nextRoutineId = 0;
    std::vector<InvokeEntry> invokes;

    Event<> frameHooks;
    Event<float> fixedSystems;
    Event<> lateSystems;
    Event<bool> pauseEvent;
    Event<> quitEvent;
    std::vector<std::function<void()>> endOfFrameActions;
    bool quitRequested = false;
};

std::unique_ptr<World> g_world;

World& W() {
    if (!g_world) Engine::Init();
    return *g_world;
}

void KillRoutine(RoutineEntry* e) {
    e->dead = true;
    if (e->reapQueued) return;
    e->reapQueued = true;
    World& w = *g_world;
    if (e == w.visiting)
        w.visitingEnded = true;
    else
        w.toReap.Push(e);
}

// The routine in the slot that `link` names (slot + 1), or null.
RoutineEntry* Linked(uint32_t link) {
    return link ? &g_world->routines[link - 1] : nullptr;
}

void LinkToOwner(RoutineEntry* e) {
    Component* owner = e->owner;
    e->ownerListed = true;
    e->prevOfOwner = RoutineLinks::Last(*owner);
    e->nextOfOwner = 0;
    if (auto* last = Linked(RoutineLinks::Last(*owner)))
        last->nextOfOwner = e->slot + 1;
    else
        RoutineLinks::First(*owner) = e->slot + 1;
    RoutineLinks::Last(*owner) = e->slot + 1;
}

void UnlinkFromOwner(RoutineEntry* e) {
    if (!e->ownerListed) return;
    Component* owner = e->owner;
    if (auto* prev = Linked(e->prevOfOwner))
        prev->nextOfOwner = e->nextOfOwner;
    else
        RoutineLinks::First(*owner) = e->nextOfOwner;
    if (auto* next = Linked(e->nextOfOwner))
        next->prevOfOwner = e->prevOfOwner;
    else
        RoutineLinks::Last(*owner) = e->prevOfOwner;
    e->ownerListed = false;
    e->prevOfOwner = e->nextOfOwner = 0;
}

// Ends every routine of the owner and takes them all off its list at once, while the owner
// still lives: a routine reaped later never reaches back to an owner that may be gone.
void KillRoutinesOf(Component* owner) {
    RoutineEntry* e = Linked(RoutineLinks::First(*owner));
    RoutineLinks::First(*owner) = RoutineLinks::Last(*owner) = 0;
    while (e) {
        RoutineEntry* next = Linked(e->nextOfOwner);
        e->ownerListed = false;
        e->prevOfOwner = e->nextOfOwner = 0;
        KillRoutine(e);
        e = next;
    }
}

}  // namespace

// ---- RealClock --------------------------------------------------------------------------

RealClock::RealClock(double frameRate)
    : frame_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / (frameRate > 0 ? frameRate : 60.0)))) {}

double RealClock::NextFrame() {
    auto now = std::chrono::steady_clock::now();
    if (first_) {
        first_ = false;
        last_ = now;
        return std::chrono::duration<double>(frame_).count();
    }
    auto target = last_ + frame_;
    if (now < target) {
        std::this_thread::sleep_until(target);
        now = std::chrono::steady_clock::now();
    }
    double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return std::min(dt, 0.25);  // a long stall must not explode the physics
}

double PacedClock::NextFrame() {
    auto now = std::chrono::steady_clock::now();
    auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(step_));
    if (first_) {
        first_ = false;
        next_ = now;
    }
    next_ += step;
    if (now < next_)
        std::this_thread::sleep_until(next_);
    else if (now - next_ > step * 30)
        next_ = now;  // far behind (a stall): pace from here instead of rushing to catch up
    return step_;
}

// ---- Engine lifecycle -------------------------------------------------------------------

void Engine::Init(std::unique_ptr<Clock> clock) {
    if (g_world) Shutdown();
    g_world = std::make_unique<World>();
    g_world->clock = clock ? std::move(clock) : std::make_unique<SimulatedClock>();
    g_world->mainThread = std::this_thread::get_id();
    Time::deltaTime_ = Time::unscaledDeltaTime_ = 0;
    Time::time_ = Time::unscaledTime_ = 0;
    Time::frameCount_ = 0;
    Time::timeScale_ = 1;
    Time::fixedDeltaTime_ = 1.0f / 60.0f;
    Tweens::KillAll();
    SceneManager::ResetRuntime();
}

bool Engine::IsRunning() {
    return static_cast<bool>(g_world);
}

void Engine::Shutdown() {
    if (!g_world) return;
    World& w = *g_world;
    // Every object goes, surviving ones included, with their OnDisable/OnDestroy.
    std::vector<GameObject*> roots;
    for (auto& o : w.objects)
        if (!o->transform().parent()) roots.push_back(o.get());
    for (auto* r : roots) MarkDestroy(r);
    RunDestroys();
    std::vector<RoutineEntry*> left;
    for (uint32_t i = 0; i < w.routines.size(); ++i) {
        RoutineEntry& r = w.routines[i];
        if (!r.live) continue;
        left.push_back(&r);
        // An owner that still lists routines lives (a destroyed one let go of its list).
        if (r.ownerListed) RoutineLinks::First(*r.owner) = RoutineLinks::Last(*r.owner) = 0;
    }
    std::sort(left.begin(), left.end(), [](auto* a, auto* b) { return a->id < b->id; });
    for (auto* r : left)
        if (r->root) r->root.destroy();
    for (auto* r : left)
        if (r->hasPred) r->pred = nullptr;  // what their waits held goes with them
    Tweens::KillAll();
    g_world.reset();
}

bool Engine::IsMainThread() {
    return g_world && std::this_thread::get_id() == g_world->mainThread;
}
std::thread::id Engine::MainThreadId() {
    return W().mainThread;
}

Connection Engine::AddFrameHook(std::function<void()> hook) {
    return W().frameHooks.Add(std::move(hook));
}
Connection Engine::AddFixedSystem(std::function<void(float)> s) {
    return W().fixedSystems.Add(std::move(s));
}
Connection Engine::AddLateSystem(std::function<void()> s) {
    return W().lateSystems.Add(std::move(s));
}
Event<bool>& Engine::OnApplicationPauseEvent() {
    return W().pauseEvent;
}
Event<>& Engine::OnApplicationQuitEvent() {
    return W().quitEvent;
}

void Engine::ForEachComponent(const std::function<void(Component*)>& fn) {
    auto snapshot = W().components;
    for (auto* c : snapshot)
        if (!c->IsDestroying()) fn(c);
}

void Engine::ForEachObject(const std::function<void(GameObject*)>& fn) {
    std::vector<GameObject*> snapshot;
    snapshot.reserve(W().objects.size());
    for (auto& o : W().objects)
        if (!o->IsDestroying()) snapshot.push_back(o.get());
    for (auto* g : snapshot) fn(g);
}

size_t Engine::ObjectCount() {
    return W().objects.size();
}
size_t Engine::RoutineCount() {
    auto& routines = W().routines;
    size_t n = 0;
    for (uint32_t i = 0; i < routines.size(); ++i)
        if (routines[i].live && !routines[i].dead) ++n;
    return n;
}

void Engine::SendApplicationPause(bool paused) {
    ForEachComponent([&](Component* c) {
        if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
    });
    W().pauseEvent.Invoke(paused);
}

void Engine::Quit() {
    World& w = W();
    if (w.quitRequested) return;
    w.quitRequested = true;
    ForEachComponent([&](Component* c) {
        if (c->isActiveAndEnabled()) c->OnApplicationQuit();
    });
    w.quitEvent.Invoke();
}

bool Engine::QuitRequested() {
    return g_world && g_world->quitRequested;
}

void Engine::SetEndOfFrameAction(std::function<void()> action) {
    W().endOfFrameActions.push_back(std::move(action));
}

// ---- Objects ----------------------------------------------------------------------------

Engine::BuildScope::BuildScope() {
    ++W().buildDepth;
}
Engine::BuildScope::~BuildScope() {
    World& w = W();
    if (--w.buildDepth > 0) return;
    while (!w.pendingWake.empty()) {
        auto batch = std::move(w.pendingWake);
        w.pendingWake.clear();
        for (auto* c : batch) Wake(c);
    }
}

void Engine::Wake(Component* c) {
    GameObject& go = c->gameObject();
    if (!go.activeInHierarchy() || c->IsDestroying()) return;
    // Woken already by the walk of an object above it (or of a component before it on its own
    // object) in this batch: that walk went through everything below its object, so walking
    // from here again would find nothing to do.
    if (c->awoken_ && (c->enabledCalled_ || !c->enabled_)) return;
    ObjectActivationChanged(&go, true);
}

void Engine::RegisterObject(std::shared_ptr<GameObject> obj) {
    World& w = W();
    obj->serial_ = ++w.nextObjectSerial;
    w.objects.push_back(std::move(obj));
}

void Engine::ComponentAttached(Component* c, const std::type_info& type) {
    World& w = W();
    c->serial_ = ++w.nextComponentSerial;
    w.components.push_back(c);
    if (c->hooks_ & kHookFixedUpdate) w.fixedUpdaters.push_back(c);
    if (c->hooks_ & kHookUpdate) w.updaters.push_back(c);
    if (c->hooks_ & kHookLateUpdate) w.lateUpdaters.push_back(c);
    auto& bucket = w.bucketOf[std::type_index(type)];
    if (!bucket) bucket = w.buckets.emplace_back(std::make_unique<TypeBucket>()).get();
    bucket->members.push_back(c);
    c->bucket_ = bucket;
    w.pendingStart.push_back(c);
    if (w.buildDepth > 0) {
        w.pendingWake.push_back(c);
    } else {
        Wake(c);
    }
}

void Engine::ComponentsOfType(const std::type_info& query, bool (*is)(Component*),
                              std::vector<Component*>& out) {
    World& w = W();
    TypeQuery& q = w.queries[std::type_index(query)];
    for (; q.seen < w.buckets.size(); ++q.seen) q.unasked.push_back(w.buckets[q.seen].get());
    std::erase_if(q.unasked, [&](TypeBucket* b) {
        if (b->members.empty()) return false;
        if (is(b->members.front())) q.matches.push_back(b);
        return true;
    });
    const size_t first = out.size();
    for (auto* b : q.matches)
        for (auto* c : b->members)
            if (!c->IsDestroying()) out.push_back(c);
    if (q.matches.size() > 1)
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
}

// Runs Awake and OnEnable (or OnDisable) on every component below obj whose state changed.
void Engine::ObjectActivationChanged(GameObject* obj, bool nowActive) {
    World& w = W();
    if (nowActive) w.mayStart = true;  // a waiting component below may start now
    if (w.activationDepth == w.activationLists.size())
        w.activationLists.push_back(std::make_unique<World::ActivationLists>());
    World::ActivationLists& lists = *w.activationLists[w.activationDepth];
    struct Depth {
        size_t& depth;
        explicit Depth(size_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(w.activationDepth);
    std::vector<Component*>& switchedOff = lists.switchedOff;
    std::vector<GameObject*>& stack = lists.stack;
    switchedOff.clear();
    stack.assign(1, obj);
    // One object's components as they were before its callbacks ran, reused along the walk
    // (what is destroyed meanwhile is released only by the destroy pass).
    std::vector<Component*>& comps = lists.comps;
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->activeInHierarchy() != nowActive) continue;
        comps.clear();
        for (const auto& sp : go->components()) comps.push_back(sp.get());
        for (Component* c : comps) {
            if (c->IsDestroying()) continue;
            if (nowActive) {
                if (w.buildDepth > 0 &&
                    std::find(w.pendingWake.begin(), w.pendingWake.end(), c) != w.pendingWake.end())
                    continue;  // woken when its build scope closes
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->Awake();
                }
                if (c->enabled_ && !c->enabledCalled_ && go->activeInHierarchy()) {
                    c->enabledCalled_ = true;
                    c->OnEnable();
                }
            } else {
                switchedOff.push_back(c);
                if (c->enabledCalled_) {
                    c->enabledCalled_ = false;
                    c->OnDisable();
                }
            }
        }
        for (auto* child : go->transform().children()) stack.push_back(&child->gameObject());
    }
    // Routines end with their object's activation.
    for (auto* c : switchedOff)
        if (!c->gameObject().activeInHierarchy()) KillRoutinesOf(c);
}

void Engine::ComponentEnabledChanged(Component* c, bool nowEnabled) {
    if (nowEnabled) W().mayStart = true;
    if (!c->gameObject().activeInHierarchy() || !c->awoken_) return;
    if (nowEnabled && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    } else if (!nowEnabled && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}

void Engine::MarkDestroy(Object* obj) {
    if (!obj || obj->destroying_) return;
    obj->destroying_ = true;
    W().pendingDestroy.push_back(obj);
}

void Engine::MarkDontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        auto* go = stack.back();
        stack.pop_back();
        go->scene_ = World::kDontDestroyScene;
        for (auto* c : go->transform().children()) stack.push_back(&c->gameObject());
    }
}

int Engine::ActiveSceneHandle() {
    return W().activeScene;
}
void Engine::SetActiveSceneHandle(int h) {
    W().activeScene = h;
}

void Engine::DestroySceneObjects(int sceneHandle) {
    World& w = W();
    for (auto& o : w.objects)
        if (o->scene_ == sceneHandle && !o->transform().parent()) MarkDestroy(o.get());
}

void Engine::FlushDestroys() {
    if (g_world) RunDestroys();
}

void Engine::RunDestroys() {
    World& w = *g_world;
    for (int pass = 0; pass < 8 && !w.pendingDestroy.empty(); ++pass) {
        auto pending = std::move(w.pendingDestroy);
        w.pendingDestroy.clear();

        // Expand destroyed objects to their subtrees and mark everything that goes, with the
        // lists of live components that lose members. What the passes after the walk need of
        // a component is taken while the walk has it at hand, so that, when the walk met the
        // objects and the components in the order they were made (as when whole objects made
        // one after another go), those passes find the dead in the world's lists by their
        // addresses alone instead of reading every object and component again.
        std::vector<GameObject*> deadObjects;
        std::vector<Component*> dying;  // as the walk meets them
        // Only the components whose type has OnDisable or OnDestroy are called for it, and only
        // those with routines have them ended (none can start on a component being destroyed).
        std::vector<Component*> destroying;  // those whose type has OnDestroy
        std::vector<Component*> withRoutines;
        size_t goneFixed = 0, goneUpdate = 0, goneLate = 0;  // of the per-frame hooks' lists
        std::vector<Component*> lone;              // destroyed on their own: their objects may stay
        std::vector<GameObject*> rootsWithParent;  // destroyed below an object that may stay
        uint8_t hooks = 0;
        bool objectsInOrder = true, componentsInOrder = true;
        uint64_t lastObject = 0, lastComponent = 0;
        auto doom = [](Object* o) {
            o->destroying_ = true;
            if (o->doomed_) return false;
            o->doomed_ = true;
            return true;
        };
        // A type without OnDisable has nothing to run when its turn to be disabled comes, and
        // only OnDisable and this pass read the mark (what is being destroyed is not switched
        // on or off again), so its mark is cleared here, with the component's line at hand.
        auto doomComponent = [&](Component* c) {
            if (!doom(c)) return false;
            const uint8_t h = c->hooks_;
            hooks |= h;
            c->bucket_->dirty = true;
            ++c->bucket_->gone;
            if (!(h & kHookOnDisable)) c->enabledCalled_ = false;
            dying.push_back(c);
            if (h & kHookOnDestroy) destroying.push_back(c);
            if (RoutineLinks::First(*c)) withRoutines.push_back(c);
            goneFixed += (h & kHookFixedUpdate) != 0;
            goneUpdate += (h & kHookUpdate) != 0;
            goneLate += (h & kHookLateUpdate) != 0;
            if (c->serial_ <= lastComponent) componentsInOrder = false;
            lastComponent = c->serial_;
            return true;
        };
        // What the walk reads of an object: its lines first, then (once those are in) its lists,
        // then what they hold.
        auto prefetchLists = [](const GameObject* g) {
            Prefetch(g->components().data());
            Prefetch(g->transform().children().data());
        };
        auto prefetchMembers = [](const GameObject* g) {
            for (const auto& c : g->components()) PrefetchSpan(c.get(), 64);
            for (const auto* t : g->transform().children())
                PrefetchSpan(&t->gameObject(), sizeof(GameObject));
        };
        // On a long list each entry is told apart kAhead entries before it is walked, and the
        // casts wait in a ring.
        const bool far = Far(pending.size());
        constexpr size_t kRing = 2 * kAhead;
        GameObject* cast[kRing] = {};
        auto castAt = [&](size_t j) {
            GameObject* g = dynamic_cast<GameObject*>(pending[j]);
            cast[j % kRing] = g;
            if (g) prefetchLists(g);
        };
        if (far)
            for (size_t j = 0; j < kAhead; ++j) castAt(j);
        std::vector<GameObject*> stack;
        for (size_t i = 0; i < pending.size(); ++i) {
            Object* o = pending[i];
            GameObject* go;
            if (far) {
                if (i + 2 * kAhead < pending.size())
                    PrefetchSpan(pending[i + 2 * kAhead], sizeof(GameObject));
                if (i + kAhead < pending.size()) castAt(i + kAhead);
                if (i + kAhead / 2 < pending.size())
                    if (const auto* g = cast[(i + kAhead / 2) % kRing]) prefetchMembers(g);
                go = cast[i % kRing];
            } else {
                go = dynamic_cast<GameObject*>(o);
            }
            if (go) {
                // Those found below a destroyed object have a parent that goes too.
                if (!go->doomed_ && go->transform().parent()) rootsWithParent.push_back(go);
                stack.assign(1, go);
                while (!stack.empty()) {
                    auto* g = stack.back();
                    stack.pop_back();
                    if (!doom(g)) continue;
                    deadObjects.push_back(g);
                    if (g->serial_ <= lastObject) objectsInOrder = false;
                    lastObject = g->serial_;
                    for (auto& c : g->components()) doomComponent(c.get());
                    for (auto* ch : g->transform().children()) stack.push_back(&ch->gameObject());
                }
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (doomComponent(c)) lone.push_back(c);
            }
        }
        auto dead = [](const Object* o) { return o->doomed_; };
        // Keep creation order for the callbacks, and drop the dead from the lists of live
        // components (those of each per-frame hook and each type, all in creation order); what
        // reads the lists during the callbacks skips what is being destroyed, as before.
        const bool disabling = hooks & kHookOnDisable;
        std::vector<Component*> ordered;  // every one that goes, when some has OnDisable
        if (componentsInOrder) {
            // The walk met them in creation order, so its lists are in the callbacks' order,
            // and the world's list holds them in the same order: they are dropped by address.
            // A list that loses every member is emptied; one that keeps some is read.
            if (disabling) ordered = dying;
            if (dying.size() == w.components.size()) {
                w.components.clear();
            } else {
                size_t k = 0, kept = 0;
                for (Component* c : w.components) {
                    if (k < dying.size() && c == dying[k])
                        ++k;
                    else
                        w.components[kept++] = c;
                }
                w.components.resize(kept);
            }
            auto drop = [&](std::vector<Component*>& list, size_t gone) {
                if (gone == list.size())
                    list.clear();
                else if (gone)
                    std::erase_if(list, dead);
            };
            drop(w.fixedUpdaters, goneFixed);
            drop(w.updaters, goneUpdate);
            drop(w.lateUpdaters, goneLate);
            for (auto& b : w.buckets)
                if (b->dirty) drop(b->members, b->gone);
        } else {
            destroying.clear();
            withRoutines.clear();
            for (auto& b : w.buckets)
                if (b->dirty) b->members.clear();
            if (hooks & kHookFixedUpdate) w.fixedUpdaters.clear();
            if (hooks & kHookUpdate) w.updaters.clear();
            if (hooks & kHookLateUpdate) w.lateUpdaters.clear();
            size_t keptComponents = 0;
            const bool farComponents = Far(w.components.size());
            for (size_t i = 0; i < w.components.size(); ++i) {
                Component* c = w.components[i];
                if (farComponents && i + kAhead < w.components.size())
                    PrefetchSpan(w.components[i + kAhead], 64);
                if (dead(c)) {
                    if (disabling) ordered.push_back(c);
                    if (c->hooks_ & kHookOnDestroy) destroying.push_back(c);
                    if (RoutineLinks::First(*c)) withRoutines.push_back(c);
                    continue;
                }
                w.components[keptComponents++] = c;
                if (c->bucket_->dirty) c->bucket_->members.push_back(c);
                if (const uint8_t h = c->hooks_ & hooks) {
                    if (h & kHookFixedUpdate) w.fixedUpdaters.push_back(c);
                    if (h & kHookUpdate) w.updaters.push_back(c);
                    if (h & kHookLateUpdate) w.lateUpdaters.push_back(c);
                }
            }
            w.components.resize(keptComponents);
        }
        for (auto& b : w.buckets) {
            b->dirty = false;
            b->gone = 0;
        }

        // Walks a list of components in order, asking for each one's first lines ahead.
        auto each = [](const std::vector<Component*>& list, auto fn) {
            const bool farList = Far(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                if (farList && i + kAhead < list.size()) PrefetchSpan(list[i + kAhead], 64);
                fn(list[i]);
            }
        };
        each(ordered, [](Component* c) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        });
        each(destroying, [](Component* c) {
            if (c->awoken_) c->OnDestroy();
        });
        each(withRoutines, [](Component* c) { KillRoutinesOf(c); });
        for (auto& inv : w.invokes)
            if (!inv.dead && dead(inv.owner)) inv.dead = true;

        const auto waitingEnd =
            w.pendingStart.begin() + static_cast<std::ptrdiff_t>(w.pendingWaiting);
        w.pendingWaiting -=
            static_cast<size_t>(std::count_if(w.pendingStart.begin(), waitingEnd, dead));
        std::erase_if(w.pendingStart, dead);
        std::erase_if(w.pendingWake, dead);

        // Lone components leave their objects.
        for (auto* c : lone) {
            GameObject& go = c->gameObject();
            if (dead(&go)) continue;
            auto& comps = const_cast<PoolVector<std::shared_ptr<Component>>&>(go.components());
            std::erase_if(comps, [&](auto& sp) { return sp.get() == c; });
        }
        // Objects leave their parents and the world; releasing them turns their handles null.
        // Callbacks may have moved what goes (out from under its parent, or under an object that
        // stays): after any ran, every dead object's parent is looked at as it is now.
        const bool calledBack = disabling || !destroying.empty();
        std::unordered_set<Transform*> survivingParents;
        for (auto* g : calledBack ? deadObjects : rootsWithParent)
            if (auto* p = g->transform().parent(); p && !dead(&p->gameObject()))
                survivingParents.insert(p);
        for (auto* p : survivingParents) {
            auto& ch = const_cast<PoolVector<Transform*>&>(p->children());
            std::erase_if(ch, [&](Transform* t) { return dead(&t->gameObject()); });
        }
        std::vector<std::shared_ptr<GameObject>> released;
        released.reserve(deadObjects.size());
        auto& objs = w.objects;
        size_t kept = 0;
        if (objectsInOrder) {
            // The walk met them in creation order, the world's order: dropped by address.
            size_t k = 0;
            for (size_t i = 0; i < objs.size(); ++i) {
                if (k < deadObjects.size() && objs[i].get() == deadObjects[k]) {
                    released.push_back(std::move(objs[i]));
                    ++k;
                } else {
                    objs[kept++] = std::move(objs[i]);
                }
            }
        } else {
            const bool farWorld = Far(objs.size());
            for (size_t i = 0; i < objs.size(); ++i) {
                if (farWorld && i + kAhead < objs.size()) Prefetch(objs[i + kAhead].get());
                if (dead(objs[i].get()))
                    released.push_back(std::move(objs[i]));
                else
                    objs[kept++] = std::move(objs[i]);
            }
        }
        objs.resize(kept);
        // In the order they were made, as clear() would release them. On a long list, an
        // object's block (with its shared count before it) and then its lists
        // and components are asked for while the objects before it go.
        const bool farReleased = Far(released.size());
        for (size_t i = 0; i < released.size(); ++i) {
            if (farReleased && i + 2 * kAhead < released.size())
                PrefetchSpan(
                    reinterpret_cast<const unsigned char*>(released[i + 2 * kAhead].get()) -
                        kBlockHead,
                    kBlockHead + sizeof(GameObject));
            if (farReleased && i + kAhead < released.size()) {
                const GameObject* g = released[i + kAhead].get();
                prefetchLists(g);
                for (const auto& c : g->components())
                    PrefetchSpan(reinterpret_cast<const unsigned char*>(c.get()) - kBlockHead,
                                 kBlockHead + sizeof(Component));
            }
            released[i].reset();
        }
        released.clear();
    }
}

// ---- Routines ---------------------------------------------------------------------------

void RoutineSuspend(std::coroutine_handle<> h, WaitKind kind, double value,
                    std::function<bool()> pred) {
    Engine::SuspendCurrent(h, kind, value, std::move(pred));
}

void Engine::SuspendCurrent(std::coroutine_handle<> h, WaitKind kind, double value,
                            std::function<bool()> pred) {
    World& w = W();
    RoutineEntry* e = w.current;
    if (!e) {
        Log::Error("A routine waited outside of a routine the engine runs");
        return;
    }
    e->resumePoint = h;
    e->wait = kind;
    e->frame = Time::frameCount();
    if (pred) {
        e->pred = std::move(pred);
        e->hasPred = true;
    } else if (e->hasPred) {
        e->pred = nullptr;
        e->hasPred = false;
    }
    switch (kind) {
        case WaitKind::Seconds:
            e->until = Time::time() + value;
            w.gameTimers.push({e->until, e->id, e->slot});
            w.timing[e->slot] = e->id;
            e->bucket = Bucket::Timer;
            break;
        case WaitKind::RealSeconds:
            e->until = Time::unscaledTime() + value;
            w.realTimers.push({e->until, e->id, e->slot});
            w.timing[e->slot] = e->id;
            e->bucket = Bucket::Timer;
            break;
        case WaitKind::EndOfFrame:
            w.endWaiters.Push(e);
            e->bucket = Bucket::EndOfFrame;
            break;
        case WaitKind::NextFrame:
        case WaitKind::Until:
        case WaitKind::While:
            w.frameWaiters.Push(e);
            e->bucket = Bucket::Frame;
            break;
        case WaitKind::None:
            break;
    }
}

namespace {

void Resume(RoutineEntry* e) {
    World& w = *g_world;
    RoutineEntry* saved = w.current;
    w.current = e;
    e->running = true;
    e->wait = WaitKind::None;
    auto point = e->resumePoint;
    e->resumePoint = {};
    point.resume();
    e->running = false;
    w.current = saved;
    if (e->root.done()) {
        if (auto err = e->root.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                Log::Error(std::string("Routine failed: ") + ex.what());
            } catch (...) {
                Log::Error("Routine failed");
            }
        }
        KillRoutine(e);
    }
}

bool OwnerAlive(const RoutineEntry& e) {
    if (e.dead) return false;
    if (!e.owner) return true;
    if (e.owner->IsDestroying()) return false;
    return e.owner->gameObject().activeInHierarchy();
}

bool Due(const RoutineEntry& e, bool endOfFrame) {
    switch (e.wait) {
        case WaitKind::EndOfFrame:
            return endOfFrame;
        case WaitKind::NextFrame:
            return !endOfFrame && Time::frameCount() > e.frame;
        case WaitKind::Seconds:
            return !endOfFrame && Time::time() >= e.until - 1e-9;
        case WaitKind::RealSeconds:
            return !endOfFrame && Time::unscaledTime() >= e.until - 1e-9;
        case WaitKind::Until:
            return !endOfFrame && e.pred && e.pred();
        case WaitKind::While:
            return !endOfFrame && (!e.pred || !e.pred());
        case WaitKind::None:
            return false;
    }
    return false;
}

// Destroys the dead routines that no waiting list still holds, in the order they started, in
// one pass; those still listed (or running) wait for a later one. `ended` (in the order they
// started) are those the frame's pass just ended, the others were queued.
void ReapRoutines(RoutineEntry* const* ended, size_t endedCount) {
    World& w = *g_world;
    if (w.toReap.items.empty() && endedCount == 0) return;
    w.toReap.Sort();
    auto& now = w.reapNow;
    now.swap(w.toReap.items);
    w.toReap.Clear();
    // On a long list: the entry two steps ahead, then (once it is in) its frame and its
    // neighbours on its owner's list.
    auto ahead = [](RoutineEntry* const* list, size_t count, size_t i) {
        if (i + 2 * kAhead < count) Prefetch(list[i + 2 * kAhead]);
        if (i + kAhead < count) {
            const RoutineEntry* a = list[i + kAhead];
            if (a->root) Prefetch(a->root.address());
            if (a->ownerListed) {
                if (const auto* prev = Linked(a->prevOfOwner)) Prefetch(prev);
                if (const auto* next = Linked(a->nextOfOwner)) Prefetch(next);
            }
        }
    };
    const bool farEnded = Far(endedCount), farQueued = Far(now.size());
    size_t a = 0, b = 0;
    while (a < endedCount || b < now.size()) {
        RoutineEntry* e;
        if (b == now.size() || (a < endedCount && ended[a]->id < now[b]->id)) {
            if (farEnded) ahead(ended, endedCount, a);
            e = ended[a++];
        } else {
            if (farQueued) ahead(now.data(), now.size(), b);
            e = now[b++];
        }
        const bool listed = e->bucket == Bucket::Frame || e->bucket == Bucket::EndOfFrame;
        if (e->running || listed) {
            w.toReap.Push(e);
            continue;
        }
        if (e->bucket == Bucket::Timer) {
            ++w.staleTimers;
            w.timing[e->slot] = 0;
        }
        UnlinkFromOwner(e);
        if (e->root) e->root.destroy();
        w.routines.Give(*e);
    }
    now.clear();
}

// Drops the timers of routines that are gone once they outnumber the live ones.
void PruneTimers(TimerQueue& q, World& w) {
    q.EraseIf([&](const Timer& t) { return w.timing[t.slot] != t.id; });
}

// The routines whose timers have run out, by id.
void TakeDueTimers(TimerQueue& q, double now, WaitKind kind, std::vector<RoutineEntry*>& out) {
    World& w = *g_world;
    while (!q.empty() && now >= q.top().until - 1e-9) {
        const Timer t = q.top();
        q.pop();
        if (w.timing[t.slot] != t.id) continue;  // gone, or no longer on a timer
        RoutineEntry* e = &w.routines[t.slot];
        if (e->wait != kind || e->until != t.until) continue;
        e->bucket = Bucket::None;
        w.timing[t.slot] = 0;
        out.push_back(e);
    }
}

void RunRoutines(bool endOfFrame) {
    World& w = *g_world;
    // The routines that may be due, in the order they were started. Those that wait on (and
    // those started during this pass) are listed again as they suspend.
    auto& visit = w.visit;
    visit.clear();
    auto& listed = endOfFrame ? w.endWaiters : w.frameWaiters;
    listed.Sort();
    if (endOfFrame) {
        visit.swap(listed.items);
    } else {
        auto& timers = w.dueTimers;
        timers.clear();
        TakeDueTimers(w.gameTimers, Time::time(), WaitKind::Seconds, timers);
        TakeDueTimers(w.realTimers, Time::unscaledTime(), WaitKind::RealSeconds, timers);
        if (timers.empty()) {
            visit.swap(listed.items);
        } else {
            auto byId = [](auto* a, auto* b) { return a->id < b->id; };
            std::sort(timers.begin(), timers.end(), byId);
            visit.resize(listed.items.size() + timers.size());
            std::merge(listed.items.begin(), listed.items.end(), timers.begin(), timers.end(),
                       visit.begin(), byId);
        }
    }
    listed.Clear();
    const auto bucket = endOfFrame ? Bucket::EndOfFrame : Bucket::Frame;
    // Nothing but a routine's own wait lists it, so each is taken off its list as it comes.
    // Those that end during their visit are gathered at the front of the list (behind the
    // visit), for the reaping. On a long list each entry, and then its frame, is asked for
    // ahead.
    const size_t count = visit.size();
    const bool far = Far(count);
    size_t ended = 0;
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry* e = visit[i];
        if (far && i + 2 * kAhead < count) Prefetch(visit[i + 2 * kAhead]);
        if (far && i + kAhead < count)
            if (const auto point = visit[i + kAhead]->resumePoint) Prefetch(point.address());
        e->bucket = Bucket::None;
        w.visiting = e;
        w.visitingEnded = false;
        if (!OwnerAlive(*e)) {
            KillRoutine(e);
        } else if (e->resumePoint && Due(*e, endOfFrame)) {
            Resume(e);
        } else if (e->resumePoint && e->bucket == Bucket::None) {
            listed.Push(e);  // waits on
            e->bucket = bucket;
        }
        w.visiting = nullptr;
        if (w.visitingEnded) visit[ended++] = e;
    }
    ReapRoutines(visit.data(), ended);
    visit.clear();
    if (w.staleTimers > 64 && w.staleTimers > (w.gameTimers.size() + w.realTimers.size()) / 2) {
        PruneTimers(w.gameTimers, w);
        PruneTimers(w.realTimers, w);
        w.staleTimers = 0;
    }
}

void RunInvokes() {
    World& w = *g_world;
    size_t n = w.invokes.size();
    for (size_t i = 0; i < n && i < w.invokes.size(); ++i) {
        if (w.invokes[i].dead || w.invokes[i].ownerRef.expired()) {
            w.invokes[i].dead = true;
            continue;
        }
        if (Time::time() + 1e-9 < w.invokes[i].due) continue;
        InvokeEntry inv = w.invokes[i];
        if (inv.repeat >= 0) {
            w.invokes[i].due += std::max(inv.repeat, 1e-4);
        } else {
            w.invokes[i].dead = true;
        }
        inv.owner->CallInvokable(inv.name);
    }
    w.invokes.erase(std::remove_if(w.invokes.begin(), w.invokes.end(),
                                   [](const InvokeEntry& e) { return e.dead; }),
                    w.invokes.end());
}

}  // namespace

RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
    World& w = W();
    if (!routine.Valid()) return {};
    if (owner && (!owner->gameObject().activeInHierarchy() || owner->IsDestroying())) {
        Log::Warning("Routine couldn't be started because the game object '" +
                     owner->gameObject().name + "' is inactive!");
        return {};
    }
    RoutineEntry* raw = &w.routines.Take();
    raw->id = ++w.nextRoutineId;
    raw->owner = owner;
    raw->root = routine.Release();
    raw->resumePoint = raw->root;
    if (owner) LinkToOwner(raw);
    if (w.timing.size() < w.routines.size()) w.timing.resize(w.routines.size());
    const RoutineId id = RoutineSlots::IdOf(*raw);
    // A routine runs at once up to its first wait, like the host runtime's.
    Resume(raw);
    return id;
}

void Engine::StopRoutine(Component* owner, RoutineId id) {
    if (auto* e = W().routines.Find(id); e && e->owner == owner) KillRoutine(e);
}

void Engine::StopAllRoutines(Component* owner) {
    W();
    KillRoutinesOf(owner);
}

void Engine::AddInvoke(Component* owner, const std::string& name, double delay, double repeat) {
    if (!owner->HasInvokable(name)) {
        Log::Warning("Trying to Invoke method: " + owner->gameObject().name + "." + name +
                     " couldn't be called.");
        return;
    }
    W().invokes.push_back(
        {owner, owner->weak_from_this(), name, Time::time() + std::max(0.0, delay), repeat});
}

void Engine::CancelInvoke(Component* owner, const std::string* name) {
    for (auto& inv : W().invokes)
        if (inv.owner == owner && (!name || inv.name == *name)) inv.dead = true;
}

bool Engine::IsInvoking(const Component* owner, const std::string* name) {
    for (auto& inv : W().invokes)
        if (!inv.dead && inv.owner == owner && (!name || inv.name == *name)) return true;
    return false;
}

// ---- The frame --------------------------------------------------------------------------

void Engine::Step() {
    World& w = W();
    double dt = w.clock->NextFrame();
    Time::unscaledDeltaTime_ = static_cast<float>(dt);
    Time::deltaTime_ = static_cast<float>(dt * Time::timeScale_);
    Time::unscaledTime_ += dt;
    Time::time_ += Time::deltaTime_;
    ++Time::frameCount_;

    w.frameHooks.Invoke();
    SceneManager::PumpAsync();

    // Start, once, before a component's first Update. Those still waiting since the last pass
    // are skipped while nothing has been switched on; they keep their place in the list.
    if (w.mayStart) w.pendingWaiting = 0;
    if (w.pendingStart.size() > w.pendingWaiting) {
        w.mayStart = false;  // what a Start switches on is seen by the next pass
        auto& pending = w.starting;
        const auto waiting = static_cast<std::ptrdiff_t>(w.pendingWaiting);
        pending.assign(w.pendingStart.begin() + waiting, w.pendingStart.end());
        w.pendingStart.resize(w.pendingWaiting);
        for (auto* c : pending) {
            if (c->IsDestroying()) continue;
            if (!c->isActiveAndEnabled() || !c->awoken_) {
                // starts once it is active; still in the waiting run when nothing was added
                if (w.pendingStart.size() == w.pendingWaiting) ++w.pendingWaiting;
                w.pendingStart.push_back(c);
                continue;
            }
            if (!c->started_) {
                c->started_ = true;
                c->Start();
            }
        }
        pending.clear();
    }

    // Fixed steps at the fixed rate of game time.
    w.fixedAccumulator += Time::deltaTime_;
    float fixedDt = Time::fixedDeltaTime_;
    int steps = 0;
    while (w.fixedAccumulator + 1e-7 >= fixedDt && steps < 8) {
        w.fixedAccumulator -= fixedDt;
        ++steps;
        w.scratch.assign(w.fixedUpdaters.begin(), w.fixedUpdaters.end());
        for (auto* c : w.scratch)
            if (!c->IsDestroying() && c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
        w.fixedSystems.Invoke(fixedDt);
    }
    if (steps == 8) w.fixedAccumulator = 0;

    {
        w.scratch.assign(w.updaters.begin(), w.updaters.end());
        for (auto* c : w.scratch)
            if (!c->IsDestroying() && c->started_ && c->isActiveAndEnabled()) c->Update();
    }
    RunRoutines(false);
    RunInvokes();
    Tweens::Update(Time::deltaTime_, Time::unscaledDeltaTime_);
    {
        w.scratch.assign(w.lateUpdaters.begin(), w.lateUpdaters.end());
        for (auto* c : w.scratch)
            if (!c->IsDestroying() && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
    RunRoutines(true);
    w.lateSystems.Invoke();
    RunDestroys();

    if (!w.endOfFrameActions.empty()) {
        auto actions = std::move(w.endOfFrameActions);
        w.endOfFrameActions.clear();
        for (auto& a : actions) a();
        RunDestroys();
    }
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n; ++i) Step();
}

}  // namespace wy
