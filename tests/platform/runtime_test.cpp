// The runtime's contracts: lifecycle order, handles, routines, delayed calls, scenes, tweens.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/SceneManager.h"
#include "platform/Tween.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using test::Harness;

// Points at the running test's trace. Tracer checks it for null, but several components below
// write through it directly, so they can be used only while a RuntimeTest is set up.
std::vector<std::string>* g_trace = nullptr;

// Writes each callback to the trace as "id.Event", for example "a.Start", so a test can compare
// the exact order of calls across several components.
struct Tracer : Component {
    std::string id;
    explicit Tracer(std::string i = "t") : id(std::move(i)) {}
    void Note(const std::string& what) {
        if (g_trace) g_trace->push_back(id + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    // Starting both routines here, inside a frame, is what lets the lifecycle test see which of
    // them resumes in that same frame.
    void Start() override {
        Note("Start");
        StartRoutine(Frames());
        StartRoutine(Ends());
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Never returns by itself. It ends when it is stopped or when its component is disabled or
    // destroyed.
    Routine Frames() {
        for (;;) {
            co_await NextFrame();
            Note("Routine");
        }
    }
    Routine Ends() {
        for (;;) {
            co_await EndOfFrame();
            Note("EndOfFrame");
        }
    }
};

class RuntimeTest : public Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        g_trace = &trace;
    }
    // The base teardown goes first, so a callback it may still cause finds the trace in place. The
    // pointer is cleared before the vector it points to is destroyed with the fixture.
    void TearDown() override {
        Harness::TearDown();
        g_trace = nullptr;
    }
    std::vector<std::string> trace;
};

TEST_F(RuntimeTest, LifecycleRunsInFrameOrder) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Tracer>();
    // Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first
    // frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
    trace.clear();
    // In the first frame the end-of-frame routine already resumes, while the one waiting for the
    // next frame does not. That is why "t.Routine" first shows up in the second frame, between
    // Update and LateUpdate.
    RunFrames(1);
    // Start, fixed step, Update, then end of frame (routines started in Start wait a frame).
    EXPECT_EQ(trace, (std::vector<std::string>{"t.Start", "t.FixedUpdate", "t.Update",
                                               "t.LateUpdate", "t.EndOfFrame"}));
    trace.clear();
    RunFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"t.FixedUpdate", "t.Update", "t.Routine",
                                               "t.LateUpdate", "t.EndOfFrame"}));
    trace.clear();
    Destroy(go);
    EXPECT_TRUE(trace.empty()) << "destroy is deferred to the end of the frame";
    RunFrames(1);
    // A doomed object still takes part in the whole frame. Its OnDisable and OnDestroy come after
    // the end-of-frame routines.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"t.FixedUpdate", "t.Update", "t.Routine", "t.LateUpdate",
                                        "t.EndOfFrame", "t.OnDisable", "t.OnDestroy"}));
}

TEST_F(RuntimeTest, BuildScopeWakesAfterWiring) {
    // Records in Awake whether the peer was already set, since looking at the handle later could
    // not tell when it was wired.
    struct NeedsPeer : Component {
        Ref<GameObject> peer;
        bool sawPeer = false;
        void Awake() override { sawPeer = static_cast<bool>(peer); }
    };
    NeedsPeer* n;
    {
        // While the scope is open, Awake is held back until the closing brace. Without it,
        // AddComponent would run Awake at once, before the peer is assigned on the line after it,
        // and sawPeer would stay false.
        Engine::BuildScope scope;
        auto* a = GameObject::Create("a");
        n = a->AddComponent<NeedsPeer>();
        n->peer = GameObject::Create("b");
    }
    EXPECT_TRUE(n->sawPeer);
}

TEST_F(RuntimeTest, InactiveObjectWakesWhenActivated) {
    auto* parent = GameObject::Create("parent");
    // The child is itself active, yet nothing on it may wake while its parent is off, however many
    // frames pass.
    parent->SetActive(false);
    auto* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Tracer>("c");
    RunFrames(2);
    EXPECT_TRUE(trace.empty());
    // Activation wakes the child inside the call, with no frame in between. Switching off again
    // gives OnDisable at once too.
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    trace.clear();
    parent->SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(RuntimeTest, ComponentsTakePartWhileTheirObjectIsActiveInTheHierarchy) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", &root->transform());
    auto* leaf = GameObject::Create("leaf", &mid->transform());
    auto* parked = GameObject::Create("parked");
    parked->SetActive(false);
    auto* t = leaf->AddComponent<Tracer>("leaf");
    // Runs one frame and reports whether the leaf's Update was in it. Clearing the trace
    // afterwards keeps each answer about its own frame.
    auto updated = [&] {
        RunFrames(1);
        const bool u = std::find(trace.begin(), trace.end(), "leaf.Update") != trace.end();
        trace.clear();
        return u;
    };
    ASSERT_TRUE(updated());
    struct Case {
        const char* what;
        std::function<void()> act;
        bool active;
    };
    // The steps build on each other, so their order matters. For example, "its new parent on"
    // works only because the step before moved the leaf under the parked object, and the last step
    // finds the middle already on. A component counts as active when it is enabled and its object
    // and all ancestors are active.
    const Case cases[] = {
        {"an ancestor off", [&] { root->SetActive(false); }, false},
        {"the ancestor on", [&] { root->SetActive(true); }, true},
        {"moved under an inactive object",
         [&] { leaf->transform().SetParent(&parked->transform()); }, false},
        {"its new parent on", [&] { parked->SetActive(true); }, true},
        {"back under an inactive middle",
         [&] {
             mid->SetActive(false);
             leaf->transform().SetParent(&mid->transform());
         },
         false},
        {"disabled while the middle comes on",
         [&] {
             t->enabled(false);
             mid->SetActive(true);
         },
         false},
        {"enabled", [&] { t->enabled(true); }, true},
    };
    for (const auto& c : cases) {
        // The flag is checked right after the change and the Update after a frame, so the state a
        // caller reads and the runtime's own list of what to update cannot drift apart.
        c.act();
        EXPECT_EQ(t->isActiveAndEnabled(), c.active) << c.what;
        EXPECT_EQ(updated(), c.active) << c.what;
    }
    // A final type is found among components of other types, and not once it is going.
    struct Mark final : Component {};
    struct Other final : Component {};
    auto* other = leaf->AddComponent<Other>();
    auto* mark = leaf->AddComponent<Mark>();
    EXPECT_EQ(leaf->GetComponent<Mark>(), mark);
    EXPECT_EQ(leaf->GetComponent<Other>(), other);
    EXPECT_EQ(root->GetComponent<Mark>(), nullptr);
    // No frame runs before the next lookup: a component marked for destruction stops being found
    // by type immediately, though it is still in memory until the frame ends.
    Destroy(mark);
    EXPECT_EQ(leaf->GetComponent<Mark>(), nullptr);
    EXPECT_EQ(leaf->GetComponent<Other>(), other);
}

TEST_F(RuntimeTest, WaitingComponentsStartOnceSwitchedOnInCreationOrder) {
    // Returns the Start calls traced since the last use, in order, and empties the trace so that
    // the next use sees new ones only.
    auto starts = [&] {
        std::vector<std::string> out;
        for (const auto& t : trace)
            if (t.ends_with(".Start")) out.push_back(t);
        trace.clear();
        return out;
    };
    using List = std::vector<std::string>;
    auto* off = GameObject::Create("off");
    // Two ways of waiting are set up: "a" and "g" sit on inactive objects, while "b" is itself
    // disabled on an active one. None may start in the three frames that follow.
    off->SetActive(false);
    off->AddComponent<Tracer>("a");
    auto* b = GameObject::Create("on")->AddComponent<Tracer>("b");
    b->enabled(false);
    auto* gone = GameObject::Create("gone");
    gone->SetActive(false);
    gone->AddComponent<Tracer>("g");
    RunFrames(3);
    EXPECT_EQ(starts(), List{});
    GameObject::Create("late")->AddComponent<Tracer>("c");
    RunFrames(1);
    EXPECT_EQ(starts(), List{"c.Start"}) << "a newcomer starts while the others wait";
    // This component goes while still waiting to start. It must drop out of the waiting ones
    // without its Start ever running.
    Destroy(gone);
    RunFrames(2);
    // Here b is switched on before a, yet a starts first, because the order follows creation and
    // not activation.
    b->enabled(true);
    off->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(starts(), (List{"a.Start", "b.Start"}));
    b->enabled(false);
    b->enabled(true);
    RunFrames(2);
    EXPECT_EQ(starts(), List{}) << "Start runs once";

    // Switched on by a Start: one listed after it starts in the same pass, one before it in the
    // next frame's.
    struct Switcher : Tracer {
        // Handles to the objects its Start switches on. The test fills them after all three
        // objects exist, which is early enough because Start waits for the next frame.
        std::vector<Ref<GameObject>> targets;
        Switcher() : Tracer("s") {}
        void Start() override {
            // The base call writes "s.Start" to the trace before the targets are activated.
            Tracer::Start();
            for (auto& t : targets) t->SetActive(true);
        }
    };
    auto* before = GameObject::Create("before");
    before->SetActive(false);
    before->AddComponent<Tracer>("x");
    auto* s = GameObject::Create("switch")->AddComponent<Switcher>();
    auto* after = GameObject::Create("after");
    after->SetActive(false);
    after->AddComponent<Tracer>("y");
    s->targets = {before, after};
    // Creation order is x, s, y. When s starts, the pass is already beyond x but has yet to reach
    // y.
    RunFrames(1);
    EXPECT_EQ(starts(), (List{"s.Start", "y.Start"}));
    RunFrames(1);
    EXPECT_EQ(starts(), List{"x.Start"});
}

TEST_F(RuntimeTest, HandlesTurnNullWhenDestroyed) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("child", &go->transform());
    auto* comp = child->AddComponent<Tracer>();
    Ref<GameObject> ref(go), childRef(child);
    Ref<Tracer> compRef(comp);
    // Destroying the parent takes the child and the child's component along, so all three handles
    // have to turn null together.
    Destroy(go);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    // The handle gives null instead of a dangling pointer, although the raw pointers above still
    // hold their old addresses and must not be used any more.
    EXPECT_EQ(compRef.get(), nullptr);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
}

TEST_F(RuntimeTest, DestroyingAComponentKeepsItsObject) {
    auto* go = GameObject::Create("a");
    Ref<Tracer> t(go->AddComponent<Tracer>());
    // Destroy on a component removes just that component, while Destroy on an object removes the
    // object with everything on it.
    Destroy(t.get());
    RunFrames(1);
    EXPECT_FALSE(t);
    EXPECT_EQ(go->GetComponent<Tracer>(), nullptr);
    EXPECT_NE(GameObject::Find("a"), nullptr);
}

// What survives a destroy among its own kind keeps its place: it is still found by type and
// updated, in creation order, and an object that lost one component keeps the others. The
// callbacks come in creation order whether the destroys were asked for in that order or not.
// What goes may still be moved by its own callbacks, and a component going may still read its
// object: a dying child that leaves its parent, a dying object that hands its doomed child to
// one that stays, a component whose destructor reads its object's name and tag.
struct LeavesParent : Component {
    // Changes the parent's child list in the middle of the destroy pass, which therefore must not
    // depend on the list staying as it was.
    void OnDestroy() override { transform().SetParent(nullptr); }
};
// Raw pointers are enough here, as both objects still exist when OnDestroy runs. They must be set
// before the object is destroyed.
struct HandsOver : Component {
    Transform* to = nullptr;
    Transform* child = nullptr;
    void OnDestroy() override { child->SetParent(to); }
};
struct ReadsOwner : Component {
    std::string* seen = nullptr;
    // Runs in the destructor, later than OnDestroy, so the component must be destroyed before the
    // name and tag of its object. The string it writes to has to outlive the component.
    ~ReadsOwner() override { *seen = gameObject().name + "/" + gameObject().tag; }
};

TEST_F(RuntimeTest, WhatGoesMayMoveInItsCallbacksAndBeReadAsItGoes) {
    {
        auto* keep = GameObject::Create("keep");
        auto* kid = GameObject::Create("kid", &keep->transform());
        kid->AddComponent<LeavesParent>();
        RunFrames(1);
        Destroy(kid);
        RunFrames(1);
        // The kid made itself a root in its callback, but it is still removed: one object remains,
        // and its child list holds no trace of the kid.
        EXPECT_EQ(keep->transform().childCount(), 0u);
        EXPECT_EQ(Engine::ObjectCount(), 1u);
        Destroy(keep);
        RunFrames(1);
    }
    {
        auto* keep = GameObject::Create("keep");
        auto* dying = GameObject::Create("dying");
        auto* kid = GameObject::Create("kid", &dying->transform());
        auto* h = dying->AddComponent<HandsOver>();
        // The child was already doomed along with its parent when it is handed to the object that
        // stays. Being moved does not save it, so only "keep" is counted afterwards.
        h->to = &keep->transform();
        h->child = &kid->transform();
        RunFrames(1);
        Destroy(dying);
        RunFrames(1);
        EXPECT_EQ(Engine::ObjectCount(), 1u);
        EXPECT_EQ(keep->transform().childCount(), 0u) << "the doomed child went all the same";
        Destroy(keep);
        RunFrames(1);
    }
    {
        std::string seen;
        // Strings this long do not fit inside the string object, so their text lives in a separate
        // allocation that is freed as soon as the object's members are destroyed.
        auto* go = GameObject::Create("a name long enough to live on the heap");
        go->tag = "a tag long enough to live on the heap too";
        go->AddComponent<ReadsOwner>()->seen = &seen;
        Destroy(go);
        RunFrames(1);
        EXPECT_EQ(
            seen,
            "a name long enough to live on the heap/a tag long enough to live on the heap too");
    }
}

TEST_F(RuntimeTest, SurvivorsOfADestroyKeepTheirOrder) {
    // The same destroys are requested in both orders and the expected trace is identical. The
    // runtime must be empty at the end of each round, since both use the same names.
    for (const bool inOrder : {false, true}) {
        SCOPED_TRACE(inOrder ? "destroyed in creation order" : "destroyed out of order");
        std::vector<Tracer*> made;
        for (const char* id : {"a", "b", "c", "d", "e"})
            made.push_back(GameObject::Create(id)->AddComponent<Tracer>(id));
        // It shares an object with "a" but is created sixth, so its callbacks come last, after
        // those of "d". The order is by component creation and not by object.
        auto* extra = made[0]->gameObject().AddComponent<Tracer>("a2");
        RunFrames(1);
        Destroy(&made[1]->gameObject());
        if (inOrder) {
            Destroy(made[3]);
            Destroy(extra);
        } else {
            Destroy(extra);
            Destroy(made[3]);
        }
        trace.clear();
        RunFrames(1);
        // The frame's ordinary callbacks come first, so only the last six entries are compared.
        // Every OnDisable comes before the first OnDestroy: three of one, then three of the other.
        EXPECT_EQ(std::vector<std::string>(trace.end() - 6, trace.end()),
                  (std::vector<std::string>{"b.OnDisable", "d.OnDisable", "a2.OnDisable",
                                            "b.OnDestroy", "d.OnDestroy", "a2.OnDestroy"}));
        // For "b" the whole object went, for "d" and "a2" only the component. That is why the
        // object "d" can still be found although its Tracer is gone.
        EXPECT_EQ(FindObjectsOfType<Tracer>(), (std::vector<Tracer*>{made[0], made[2], made[4]}));
        EXPECT_EQ(made[0]->gameObject().GetComponents<Tracer>(), std::vector<Tracer*>{made[0]});
        EXPECT_NE(GameObject::Find("d"), nullptr);
        trace.clear();
        RunFrames(1);
        std::vector<std::string> updates;
        for (auto& line : trace)
            if (line.ends_with(".Update")) updates.push_back(line);
        EXPECT_EQ(updates, (std::vector<std::string>{"a.Update", "c.Update", "e.Update"}));
        // Object "b" is already gone, and the four left are removed so that the next round starts
        // from nothing.
        for (const char* id : {"a", "c", "d", "e"}) Destroy(GameObject::Find(id));
        RunFrames(1);
        ASSERT_EQ(Engine::ObjectCount(), 0u);
        EXPECT_TRUE(FindObjectsOfType<Tracer>().empty());
    }
}

// The destroy pass calls OnDisable and OnDestroy only on types that have them, yet what the
// callbacks see is as if every component had its turn: one without OnDisable counts as
// disabled before the first OnDestroy, so switching it back on from there wakes it again.
struct OnlyDisable : Component {
    void OnDisable() override { g_trace->push_back("q.OnDisable"); }
};
// Has OnEnable but neither OnDisable nor OnDestroy, so the destroy pass has no hook to call on it
// and still has to treat it as disabled.
struct Plain : Component {
    int ticks = 0;
    void OnEnable() override { g_trace->push_back("p.OnEnable"); }
    Routine Tick() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
};
// Reaches from its own OnDestroy into another component that is going in the same pass. The target
// pointer is still good there, because memory is released after the callbacks.
struct OnlyDestroy : Component {
    Plain* target = nullptr;
    void OnDestroy() override {
        g_trace->push_back("d.OnDestroy");
        target->enabled(false);
        target->enabled(true);
    }
};

TEST_F(RuntimeTest, DestroyCallsOnlyTheHooksATypeHasInCreationOrder) {
    for (const bool withDisable : {false, true}) {
        SCOPED_TRACE(withDisable ? "one with OnDisable goes too" : "none has OnDisable");
        auto* root = GameObject::Create("root");
        if (withDisable) root->AddComponent<OnlyDisable>();
        // This is created before the Plain component, so its OnDestroy runs while the target is
        // still waiting for its own turn.
        auto* d = root->AddComponent<OnlyDestroy>();
        auto* p = GameObject::Create("p", &root->transform())->AddComponent<Plain>();
        d->target = p;
        p->StartRoutine(p->Tick());
        RunFrames(2);
        // A routine started outside a frame resumes in the very next one, so two frames give two
        // ticks.
        ASSERT_EQ(p->ticks, 2);
        // Creating the Plain component already traced one "p.OnEnable". Clearing here means that
        // the one expected below comes from the destroy pass.
        trace.clear();
        Destroy(root);
        RunFrames(1);
        std::vector<std::string> expected{"d.OnDestroy", "p.OnEnable"};
        if (withDisable) expected.insert(expected.begin(), "q.OnDisable");
        EXPECT_EQ(trace, expected);
        // The target was woken again while being destroyed, and neither its routine nor its object
        // may outlive the pass because of that.
        EXPECT_EQ(Engine::RoutineCount(), 0u);
        EXPECT_EQ(Engine::ObjectCount(), 0u);
    }
}

struct Waiter : Component {
    std::vector<std::string> done;
    Routine Game() {
        co_await Seconds(1);
        done.push_back("game");
    }
    Routine Real() {
        co_await RealSeconds(1);
        done.push_back("real");
    }
    Routine Child() {
        co_await Seconds(0.5);
        done.push_back("child");
    }
    // Awaiting another routine suspends this one until the inner one has returned, so "child" is
    // noted before "parent".
    Routine Parent() {
        co_await Child();
        done.push_back("parent");
    }
};

TEST_F(RuntimeTest, GameTimeWaitsStandStillAtTimeScaleZero) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->StartRoutine(w->Game());
    w->StartRoutine(w->Real());
    // With the scale at 0, three seconds of frames add nothing to game time. The real-time wait of
    // 1 s ends, while the game-time wait keeps its full second, which the 1.05 s after the reset
    // then cover.
    Time::timeScale(0);
    RunFor(3);
    EXPECT_EQ(w->done, std::vector<std::string>{"real"});
    Time::timeScale(1);
    RunFor(1.05);
    EXPECT_EQ(w->done, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RuntimeTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->StartRoutine(w->Parent());
    // The inner wait is 0.5 s: at 0.4 s nothing is done, and at 0.6 s both routines have finished.
    RunFor(0.4);
    EXPECT_TRUE(w->done.empty());
    RunFor(0.2);
    EXPECT_EQ(w->done, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(RuntimeTest, RoutinesEndWithTheirOwner) {
    struct Counter : Component {
        int ticks = 0;
        Routine Tick() {
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        }
    };
    auto* a = GameObject::Create("a");
    auto* c = a->AddComponent<Counter>();
    c->StartRoutine(c->Tick());
    RunFrames(3);
    EXPECT_EQ(c->ticks, 3);
    // Deactivation destroys the routine and does not merely pause it, which is why the count stays
    // at 3 after the object comes back on.
    a->SetActive(false);
    RunFrames(3);
    EXPECT_EQ(c->ticks, 3) << "deactivation ends routines";
    a->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(c->ticks, 3) << "and they do not come back";
    // The active component accepts a new routine: two more ticks bring the count to 5, and
    // stopping it by its id freezes it there.
    auto id = c->StartRoutine(c->Tick());
    RunFrames(2);
    EXPECT_EQ(c->ticks, 5);
    c->StopRoutine(id);
    RunFrames(2);
    EXPECT_EQ(c->ticks, 5);
    c->StartRoutine(c->Tick());
    Destroy(a);
    RunFrames(2);
    // The destroy ends a routine that was still running, so none may be left registered.
    EXPECT_EQ(Engine::RoutineCount(), 0u);
}

// What a routine holds (its arguments) goes when the routine is destroyed, after the frame's
// routines have run: those that ended in the frame, by themselves or stopped by another, go
// in the order they started.
struct Mark {
    std::string name;
    explicit Mark(std::string n) : name(std::move(n)) {}
    // The exchange leaves the source with an empty name, so a name is reported once, by its last
    // holder. A plain string move would not promise an empty source, and the temporary passed to a
    // routine could then report itself gone too early.
    Mark(Mark&& o) noexcept : name(std::exchange(o.name, {})) {}
    ~Mark() {
        if (!name.empty()) g_trace->push_back(name + " gone");
    }
};
struct Marked : Component {
    RoutineId sleeper;
    // The argument is moved into the coroutine's own storage and lives until that storage is
    // destroyed, which is later than the last line of the body.
    Routine Once(Mark m) {
        co_await NextFrame();
        g_trace->push_back(m.name + " ran");
    }
    // The parameter has no name but is still kept by the suspended routine, so destroying the
    // routine is what reports it.
    Routine Sleep(Mark) { co_await Seconds(100); }
    Routine Stopper(Mark m) {
        co_await NextFrame();
        // The stopped routine started earlier than this one and is itself suspended. It never
        // reaches its own end, so there is no "2 ran".
        StopRoutine(sleeper);
        g_trace->push_back(m.name + " ran");
    }
};

TEST_F(RuntimeTest, RoutinesEndedInAFrameGoInTheOrderTheyStarted) {
    auto* c = GameObject::Create("c")->AddComponent<Marked>();
    c->StartRoutine(c->Once(Mark("1")));
    c->sleeper = c->StartRoutine(c->Sleep(Mark("2")));
    c->StartRoutine(c->Stopper(Mark("3")));
    c->StartRoutine(c->Once(Mark("4")));
    trace.clear();
    RunFrames(1);
    // Nothing is released while routines still run: all "ran" lines come first. "2 gone" then
    // stands between 1 and 3 by start order, although routine 3 stopped it after routine 1 had
    // ended.
    EXPECT_EQ(trace, (std::vector<std::string>{"1 ran", "3 ran", "4 ran", "1 gone", "2 gone",
                                               "3 gone", "4 gone"}));
    EXPECT_EQ(Engine::RoutineCount(), 0u);
}

TEST_F(RuntimeTest, RoutinesDueTogetherResumeInTheOrderTheyStarted) {
    struct Log : Component {
        std::vector<std::pair<std::string, int64_t>> seen;  // what, frame
        bool flag = false;
        int ends = 0;
        // The frame number is stored with the label, so the test can tell "same frame" from merely
        // "next in order".
        void Note(const char* what) { seen.push_back({what, Time::frameCount()}); }
        Routine Raise() {
            co_await Seconds(0.2);
            flag = true;
            Note("raise");
        }
        Routine Timer(const char* what) {
            co_await Seconds(0.1);
            Note(what);
        }
        Routine Late() {
            // The small tolerance allows for frame times whose sum lands a hair below 0.1. Without
            // it this wait could end a frame later than the timers.
            co_await Until([] { return Time::time() >= 0.1 - 1e-9; });
            Note("until");
        }
        Routine Sees() {
            co_await Until([this] { return flag; });
            Note("sees");
        }
        // Alternates between two kinds of wait, and must still come round exactly once in each
        // frame.
        Routine Ends() {
            for (;;) {
                co_await EndOfFrame();
                ++ends;
                co_await NextFrame();
            }
        }
        Routine Sleep() { co_await Seconds(100); }
    };
    auto* l = GameObject::Create("log")->AddComponent<Log>();
    // The order of these six starts is what the test checks. Around 0.1 s the two timers and the
    // condition between them resume in start order, although they wait by different means. "sees"
    // is started after "raise", so it notices the flag in the same frame.
    l->StartRoutine(l->Raise());
    l->StartRoutine(l->Timer("timer"));
    l->StartRoutine(l->Late());
    l->StartRoutine(l->Timer("timer 2"));
    l->StartRoutine(l->Sees());
    l->StartRoutine(l->Ends());
    RunFor(0.3);
    ASSERT_EQ(l->seen.size(), 5u);
    EXPECT_EQ(l->seen[0].first, "timer");
    EXPECT_EQ(l->seen[1].first, "until");
    EXPECT_EQ(l->seen[2].first, "timer 2");
    EXPECT_EQ(l->seen[0].second, l->seen[2].second) << "due in one frame, resumed in one pass";
    EXPECT_EQ(l->seen[3].first, "raise");
    EXPECT_EQ(l->seen[4].first, "sees");
    EXPECT_EQ(l->seen[3].second, l->seen[4].second) << "a later routine sees what an earlier did";
    EXPECT_EQ(l->ends, Time::frameCount()) << "once a frame, at its end";

    // Stopped sleepers go for good; the timers that stay still fire.
    std::vector<RoutineId> ids;
    // Three hundred sleepers with 100 s still to go are stopped well before they are due, so
    // whatever tracks their wake-up times has to forget them.
    for (int i = 0; i < 300; ++i) ids.push_back(l->StartRoutine(l->Sleep()));
    for (auto id : ids) l->StopRoutine(id);
    RunFrames(2);
    EXPECT_EQ(Engine::RoutineCount(), 1u) << "only the end-of-frame loop is left";
    // A new 0.1 s timer must still fire within 0.15 s once the stopped ones have been cleared out.
    l->StartRoutine(l->Timer("after"));
    RunFor(0.15);
    EXPECT_EQ(l->seen.back().first, "after");
}

TEST_F(RuntimeTest, UntilAndWhileWaitForTheirCondition) {
    struct C : Component {
        bool flag = false;
        int stage = 0;
        Routine Run() {
            co_await Until([this] { return flag; });
            stage = 1;
            co_await While([this] { return flag; });
            stage = 2;
        }
    };
    auto* c = GameObject::Create("c")->AddComponent<C>();
    c->StartRoutine(c->Run());
    RunFrames(3);
    EXPECT_EQ(c->stage, 0);
    // The condition is looked at once a frame. The routine passes the first wait, sets stage 1 and
    // stops at the second wait, since the flag is still true. Clearing it lets the next frame
    // reach stage 2.
    c->flag = true;
    RunFrames(1);
    EXPECT_EQ(c->stage, 1);
    c->flag = false;
    RunFrames(1);
    EXPECT_EQ(c->stage, 2);
}

struct Owner : Component {
    // The use count shows how many copies of the token exist: 1 means that the component alone
    // holds it.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    bool done = false;
    Routine Inner() {
        auto held = token;
        // Each check adds one to the shared number, so the wait ends at the third check. The
        // predicate owns a copy of the token, and being a named variable it remains alive next to
        // whatever the wait keeps.
        auto ready = [held] { return ++*held >= 3; };
        co_await Until(ready);
    }
    Routine Outer() {
        co_await Inner();
        done = true;
    }
};

TEST_F(RuntimeTest, PredicatesThatOwnValuesAreReleasedOnce) {
    auto* o = GameObject::Create("o")->AddComponent<Owner>();
    o->StartRoutine(o->Outer());
    RunFrames(5);
    EXPECT_TRUE(o->done);
    // A leaked copy would leave the count above 1, and a copy released twice would bring it too
    // low.
    EXPECT_EQ(o->token.use_count(), 1) << "every copy the wait made is gone, none twice";
}

TEST_F(RuntimeTest, DelayedCallsByName) {
    struct C : Component {
        int calls = 0;
        // The name is bound in the constructor, so it can be called as soon as AddComponent
        // returns.
        C() {
            BindInvoke("RewardLoad", [this] { ++calls; });
        }
    };
    auto* c = GameObject::Create("c")->AddComponent<C>();
    c->Invoke("RewardLoad", 5);
    EXPECT_TRUE(c->IsInvoking("RewardLoad"));
    // The delay is 5 s: nothing has happened at 4.9 s, and one call has been made by 5.1 s.
    RunFor(4.9);
    EXPECT_EQ(c->calls, 0);
    RunFor(0.2);
    EXPECT_EQ(c->calls, 1);
    c->Invoke("RewardLoad", 1);
    // The two seconds that follow go beyond the cancelled delay of 1 s, so a call that survived
    // would raise the count to 2.
    c->CancelInvoke("RewardLoad");
    RunFor(2);
    EXPECT_EQ(c->calls, 1);
    // Nothing is bound to this name. The call does no harm beyond a log line that names it.
    c->Invoke("Missing", 0);
    EXPECT_TRUE(log.ContainsPart("Missing"));
}

TEST_F(RuntimeTest, ScenesReplaceTheirObjectsAndKeepSurvivors) {
    // The registry is static, so it is emptied both before and after: scenes left by one test
    // would otherwise be visible to the next.
    SceneManager::ClearRegistry();
    // The callback builds the scene's objects while it loads. The keeper is exempted from the next
    // scene change here, right after it is made.
    SceneManager::Register("A", 0, [](const Scene&) {
        GameObject::Create("inA");
        auto* keep = GameObject::Create("keeper");
        DontDestroyOnLoad(keep);
    });
    SceneManager::Register("B", 1, [](const Scene&) { GameObject::Create("inB"); });
    // This variant switches at once, so "inA" exists without a frame being run. LoadScene below
    // only records the change.
    ASSERT_TRUE(SceneManager::LoadSceneNow("A"));
    EXPECT_NE(GameObject::Find("inA"), nullptr);
    SceneManager::LoadScene("B");
    EXPECT_NE(GameObject::Find("inA"), nullptr) << "the change waits for the end of the frame";
    RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "B");
    EXPECT_EQ(GameObject::Find("inA"), nullptr);
    EXPECT_NE(GameObject::Find("inB"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    // A name that was never registered is refused by the return value.
    EXPECT_FALSE(SceneManager::LoadScene("Nope"));
    SceneManager::ClearRegistry();
}

TEST_F(RuntimeTest, BackgroundLoadWaitsForActivation) {
    SceneManager::ClearRegistry();
    SceneManager::Register("A", 0, [](const Scene&) {});
    SceneManager::Register("B", 1, [](const Scene&) { GameObject::Create("inB"); });
    SceneManager::LoadSceneNow("A");
    auto op = SceneManager::LoadSceneAsync("B");
    ASSERT_TRUE(op);
    // Holding back activation must happen before the first frame runs. Progress then stops at 0.9,
    // and B's builder does not run in any of the 20 frames.
    op->allowSceneActivation = false;
    RunFrames(20);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("inB"), nullptr);
    op->allowSceneActivation = true;
    RunFrames(2);
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(GameObject::Find("inB"), nullptr);
    SceneManager::ClearRegistry();
}

TEST_F(RuntimeTest, TweensEaseDelayKillAndRealTime) {
    auto* go = GameObject::Create("t");
    bool completed = false;
    // After the 0.5 s delay x goes evenly from 0 to 10 in 1 s. At 0.5 s it is about 0, at 1 s
    // about 5, and at 1.6 s the tween is over with x exactly 10. The tolerances in between cover
    // the step of a frame.
    Tweens::DOMove(go->transform(), {10, 0, 0}, 1)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnComplete([&] { completed = true; });
    RunFor(0.5);
    EXPECT_NEAR(go->transform().position().x, 0, 0.2f);
    RunFor(0.5);
    EXPECT_NEAR(go->transform().position().x, 5, 0.3f);
    RunFor(0.6);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(go->transform().position().x, 10);

    float v = 0, r = 0;
    Tweens::Value(0, 1, 1, [&](float x) { v = x; }).SetId("game");
    // SetUpdate(true) makes this tween follow real time, so it finishes at time scale 0 while the
    // one above stands still at 0.
    Tweens::Value(0, 1, 1, [&](float x) { r = x; }).SetUpdate(true);
    Time::timeScale(0);
    RunFor(1.1);
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_EQ(Tweens::Kill("game"), 1);
    // Game time runs again for longer than the killed tween would have lasted. Had the kill
    // failed, v would now be 1.
    Time::timeScale(1);
    RunFor(1.1);
    EXPECT_FLOAT_EQ(v, 0);

    auto* target = GameObject::Create("gone");
    // Its completion would set the flag back to false. The flag still holds true from the first
    // tween, so finding it true proves that this callback never ran.
    Tweens::DOScale(target->transform(), 2, 1).OnComplete([&] { completed = false; });
    Destroy(target);
    RunFor(1.5);
    EXPECT_TRUE(completed) << "a tween dies with its target without completing";
    // OutQuad at the midpoint is 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
}

TEST_F(RuntimeTest, TweensAreKilledAndFoundByIdAndTargetInCreationOrder) {
    std::vector<int> completed;
    // Makes a tween that lasts 5 s, longer than all the time this test runs, so each number in the
    // list comes from a kill that asked for completion. The number is captured by value, because
    // the callback outlives this call.
    auto value = [&](int n) {
        return Tweens::Value(0, 1, 5, [](float) {}).OnComplete([&, n] { completed.push_back(n); });
    };
    value(1).SetId("a");
    value(2).SetId("b");
    value(3).SetId("a");
    value(4).SetId("x").SetId("y");  // a new id replaces the old one
    // The second argument makes the kill complete each tween, which runs the callbacks in creation
    // order: 1, then 3.
    EXPECT_EQ(Tweens::Kill("a", true), 2);
    EXPECT_EQ(completed, (std::vector<int>{1, 3}));
    EXPECT_FALSE(Tweens::IsTweening("a"));
    EXPECT_TRUE(Tweens::IsTweening("b"));
    EXPECT_EQ(Tweens::Kill("x"), 0);
    EXPECT_EQ(Tweens::Kill("y"), 1);

    auto* one = GameObject::Create("one");
    auto* two = GameObject::Create("two");
    Tweens::DOMove(one->transform(), {1, 0, 0}, 5);
    Tweens::DOScale(one->transform(), 2, 5);
    Tweens::DOMove(two->transform(), {1, 0, 0}, 5);
    // Killing by target ends every tween on that object, here the move and the scale, and leaves
    // those on the other object running.
    EXPECT_EQ(Tweens::Kill(one), 2);
    EXPECT_FALSE(Tweens::IsTweening(one));
    EXPECT_TRUE(Tweens::IsTweening(two));

    // An id given back to a tween counts it once; among many ids each finds its own tween.
    value(5).SetId("p").SetId("q").SetId("p");
    EXPECT_EQ(Tweens::Kill("p", true), 1);
    EXPECT_EQ(completed.back(), 5);
    // Tween i carries the number 100 + i, so killing "many 7" must complete 107.
    for (int i = 0; i < 500; ++i) value(100 + i).SetId("many " + std::to_string(i));
    EXPECT_EQ(Tweens::Kill("many 7", true), 1);
    EXPECT_EQ(completed.back(), 107);
    EXPECT_FALSE(Tweens::IsTweening("many 7"));
    EXPECT_TRUE(Tweens::IsTweening("many 0"));
    EXPECT_TRUE(Tweens::IsTweening("many 499"));
    // Ids are matched whole, so a shared beginning finds nothing.
    EXPECT_EQ(Tweens::Kill("many"), 0);

    // Many short tweens come and go; the ids stay right afterwards.
    for (int i = 0; i < 300; ++i) Tweens::Value(0, 1, 0.1f, [](float) {}).SetId("short");
    RunFor(0.5);
    EXPECT_FALSE(Tweens::IsTweening("short"));
    EXPECT_EQ(Tweens::Kill("short"), 0);
    EXPECT_TRUE(Tweens::IsTweening("b"));
    EXPECT_TRUE(Tweens::IsTweening(two));

    // A tween that ended otherwise (by its handle, by completing, with its target) is not
    // killed again by its id; once more have come and gone than live (the indices are made
    // again), each id still kills its own tween, once.
    Tween held = value(6).SetId("held");
    // A plain kill through the handle, which is why 6 is missing from the list at the end.
    held.Kill();
    Tweens::Value(0, 1, 0.1f, [](float) {}).SetId("brief");
    auto* three = GameObject::Create("three");
    Tweens::DOMove(three->transform(), {1, 0, 0}, 5).SetId("carried");
    Destroy(three);
    RunFor(0.5);
    for (const char* gone : {"held", "brief", "carried", "many 7"})
        EXPECT_EQ(Tweens::Kill(gone), 0) << gone;
    // At this point 501 tweens are live: 499 of the "many", "b", and the one on the second object.
    // A thousand short ones passing through are more than that.
    for (int i = 0; i < 1000; ++i) Tweens::Value(0, 1, 0.1f, [](float) {});
    RunFor(0.5);
    EXPECT_EQ(Tweens::Kill("many 0"), 1);
    EXPECT_EQ(Tweens::Kill("many 0"), 0);
    EXPECT_TRUE(Tweens::IsTweening("many 1"));
    EXPECT_EQ(Tweens::Kill("b"), 1);
    // The later kills did not ask for completion, so the list has not grown since 107.
    EXPECT_EQ(completed, (std::vector<int>{1, 3, 5, 107}));
}

// A tween's life is a flag the registry keeps for it; one that has left the registry (killed,
// then dropped by a frame and the flags made again) holds none of the flags given out after,
// whatever is done through its handle.
TEST_F(RuntimeTest, AGoneTweenTouchesNoTweenMadeAfterIt) {
    // Must stay at 0: the first kill does not complete, and asking for completion on a dead tween
    // comes too late.
    int completed = 0;
    Tween gone =
        Tweens::Value(0, 1, 5, [](float) {}).SetId("gone").OnComplete([&] { ++completed; });
    gone.Kill();
    // These pass through the registry and end within half a second, which makes it drop the dead
    // tween before "fresh" is created.
    for (int i = 0; i < 100; ++i) Tweens::Value(0, 1, 0.1f, [](float) {});
    RunFor(0.5);
    Tween fresh = Tweens::Value(0, 1, 5, [](float) {}).SetId("fresh");
    EXPECT_FALSE(gone.IsActive());
    // Neither call may have an effect through the stale handle. Completing must not run the
    // callback, and the new id must not be entered, as either could hit the tween now living in
    // its place.
    gone.Kill(true);
    gone.SetId("again");
    EXPECT_EQ(Tweens::Kill("gone"), 0);
    EXPECT_EQ(Tweens::Kill("again"), 0);
    EXPECT_FALSE(gone.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    // The one active tween is "fresh", so the stale handle has neither ended it nor brought the
    // old one back.
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tweens::Kill("fresh"), 1);
    EXPECT_FALSE(fresh.IsActive());
}

// Past 16,384 routines and 16,384 tween ids the tables lie in memory mapped for them: ids there
// still name their own routine or tween, killed in any order.
TEST_F(RuntimeTest, IdsInLargeTablesNameTheirOwn) {
    struct Counter : Component {
        std::vector<int> resumed;
        Routine Wait(int n) {
            co_await NextFrame();
            resumed.push_back(n);
        }
    };
    // Well over the table limit for both kinds even after the kills: 30,000 routines remain once
    // every second one is stopped.
    constexpr int kMany = 60000;
    auto* c = GameObject::Create("many")->AddComponent<Counter>();
    std::vector<RoutineId> ids;
    for (int i = 0; i < kMany; ++i) ids.push_back(c->StartRoutine(c->Wait(i)));
    // Stops the even numbers from 59,998 down to 0, against the order of creation. The odd ones
    // are left and must resume in start order, so entry k holds 2k + 1: 1, 3, 5 and so on.
    for (int i = kMany - 2; i >= 0; i -= 2) c->StopRoutine(ids[i]);
    RunFrames(2);
    ASSERT_EQ(c->resumed.size(), size_t{kMany / 2});
    for (size_t k = 0; k < c->resumed.size(); ++k)
        ASSERT_EQ(c->resumed[k], static_cast<int>(2 * k + 1));

    std::vector<int> completed;
    for (int i = 0; i < kMany; ++i)
        Tweens::Value(0, 1, 5, [](float) {})
            .SetId("id " + std::to_string(i))
            .OnComplete([&completed, i] { completed.push_back(i); });
    int killed = 0;
    // Steps down by three from 59,999 to 2, which makes 20,000 kills. Completion follows the order
    // of the kills here, so the first number noted is 59,999 and the last is 2.
    for (int i = kMany - 1; i >= 0; i -= 3) killed += Tweens::Kill("id " + std::to_string(i), true);
    EXPECT_EQ(killed, kMany / 3);
    ASSERT_EQ(completed.size(), size_t{kMany / 3});
    EXPECT_EQ(completed.front(), kMany - 1);
    EXPECT_EQ(completed.back(), 2);
    // Goes over every id again. The 20,000 already killed add 0 and the other 40,000 add 1 each,
    // so the total reaches 60,000 only if no tween is counted twice or missed.
    for (int i = 0; i < kMany; ++i) killed += Tweens::Kill("id " + std::to_string(i));
    EXPECT_EQ(killed, kMany);
    EXPECT_EQ(completed.size(), size_t{kMany / 3}) << "a plain kill completes nothing";
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

}  // namespace
}  // namespace wy
