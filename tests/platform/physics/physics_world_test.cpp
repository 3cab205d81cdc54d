#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Deformation.h"
#include "platform/physics/FollowCamera.h"
#include "platform/physics/PhysicsWorld.h"

namespace wy {
namespace {

constexpr float kDt = 1.0f / 60.0f;

Body* Ground(PhysicsWorld& w) {
    BodyDesc d;
    d.shapes = {ShapeDesc::Box({50, 0.5f, 50})};
    d.pose.position = {0, -0.5f, 0};
    return w.AddBody(d);
}

Body* Ball(PhysicsWorld& w, Vector3 at, Vector3 vel = {}, float mass = 1) {
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.mass = mass;
    d.useGravity = false;
    d.shapes = {ShapeDesc::Sphere(0.5f)};
    d.pose.position = at;
    Body* b = w.AddBody(d);
    b->velocity(vel);
    return b;
}

// A dynamic unit box.
Body* Box(PhysicsWorld& w, Vector3 at) {
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.shapes = {ShapeDesc::Box({0.5f, 0.5f, 0.5f})};
    d.pose.position = at;
    return w.AddBody(d);
}

TEST(PhysicsWorld, BoxFallsAndRestsOnStaticGround) {
    PhysicsWorld w;
    Ground(w);
    Body* box = Box(w, {0, 3, 0});
    for (int i = 0; i < 180; ++i) w.Step(kDt);
    EXPECT_NEAR(box->pose().position.y, 0.5f, 0.05f);
    EXPECT_LT(box->velocity().magnitude(), 0.05f);
}

TEST(PhysicsWorld, TriggerReportsEnterOnceAndExitOnce) {
    PhysicsWorld w;
    BodyDesc t;
    t.sensor = true;
    t.shapes = {ShapeDesc::Box({1, 1, 1})};
    Body* trigger = w.AddBody(t);
    Body* ball = Ball(w, {0, 0, -5}, {0, 0, 5});
    int enters = 0, exits = 0;
    for (int i = 0; i < 150; ++i) {
        w.Step(kDt);
        for (const auto& e : w.triggerEvents()) {
            EXPECT_EQ(e.sensor, trigger);
            EXPECT_EQ(e.other, ball);
            (e.enter ? enters : exits)++;
        }
        if (i == 60) {
            EXPECT_EQ(enters, 1) << "inside the volume halfway through";
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST(PhysicsWorld, StaticThingsAndOneGroupNeverMeet) {
    PhysicsWorld w;
    BodyDesc t;
    t.sensor = true;
    t.shapes = {ShapeDesc::Box({1, 1, 1})};
    w.AddBody(t);   // a static trigger...
    Ground(w);      // ...overlapping static ground: no event
    int group = 0;  // a moving trigger following a body of its own group: no event
    BodyDesc own;
    own.kind = BodyKind::Kinematic;
    own.sensor = true;
    own.group = &group;
    own.shapes = {ShapeDesc::Box({3, 3, 3})};
    own.pose.position = {10, 20, 0};
    w.AddBody(own);
    BodyDesc ball;
    ball.kind = BodyKind::Dynamic;
    ball.useGravity = false;
    ball.group = &group;
    ball.shapes = {ShapeDesc::Sphere(0.5f)};
    ball.pose.position = {10, 20, 0};
    w.AddBody(ball);
    for (int i = 0; i < 10; ++i) {
        w.Step(kDt);
        EXPECT_TRUE(w.triggerEvents().empty());
    }
}

TEST(PhysicsWorld, ATriggerForTriggersOnlyLetsSolidsThroughUnreported) {
    PhysicsWorld w;
    BodyDesc t;
    t.sensor = true;
    t.sensorsOnly = true;
    t.shapes = {ShapeDesc::Box({1, 1, 1})};
    Body* gate = w.AddBody(t);
    Ball(w, {0, 0, -5}, {0, 0, 5});  // a solid through the middle: nothing
    BodyDesc m;
    m.kind = BodyKind::Kinematic;
    m.sensor = true;
    m.shapes = {ShapeDesc::Box({0.2f, 0.2f, 0.2f})};
    m.pose.position = {0.75f, 0, -5};
    Body* mover = w.AddBody(m);  // a trigger beside it: enters and leaves
    int enters = 0, exits = 0;
    for (int i = 0; i < 150; ++i) {
        mover->MoveTo({{0.75f, 0, -5 + 10 * static_cast<float>(i) / 150}, {}});
        w.Step(kDt);
        for (const auto& e : w.triggerEvents()) {
            EXPECT_EQ(e.other == gate ? e.sensor : e.other, mover);
            (e.enter ? enters : exits)++;
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST(PhysicsWorld, RemovedBodyEndsItsOverlapsSilently) {
    PhysicsWorld w;
    BodyDesc t;
    t.sensor = true;
    t.shapes = {ShapeDesc::Box({1, 1, 1})};
    w.AddBody(t);
    Body* ball = Ball(w, {0, 0, 0});
    w.Step(kDt);
    ASSERT_EQ(w.triggerEvents().size(), 1u);
    w.RemoveBody(ball);
    EXPECT_TRUE(ball->removed());  // still readable until the next step
    for (int i = 0; i < 5; ++i) {
        w.Step(kDt);
        EXPECT_TRUE(w.triggerEvents().empty());
    }
    EXPECT_EQ(w.bodyCount(), 1u);
}

// A box asleep on the ground inside a static trigger: while nothing changes, its contact and
// its overlap stand without events; the trigger moved away leaves it asleep, and the overlap
// ends once when a ball landing on the box wakes it (reported once); the ground taken away
// under many sleepers ends all their contacts silently.
TEST(PhysicsWorld, PairsAtRestKeepTheirStateUntilSomethingChanges) {
    PhysicsWorld w;
    Body* ground = Ground(w);
    BodyDesc t;
    t.sensor = true;
    t.shapes = {ShapeDesc::Box({2, 2, 2})};
    Body* trigger = w.AddBody(t);
    Body* box = Box(w, {0, 0.5f, 0});
    std::vector<Body*> heap;
    for (int i = 0; i < 30; ++i)
        heap.push_back(
            Box(w, {static_cast<float>(i % 6) * 3 + 6, 0.5f, static_cast<float>(i / 6) * 3}));
    int enters = 0, exits = 0, contacts = 0;
    auto step = [&] {
        w.Step(kDt);
        for (const auto& e : w.triggerEvents()) {
            EXPECT_EQ(e.sensor, trigger);
            EXPECT_EQ(e.other, box);
            (e.enter ? enters : exits)++;
        }
        contacts += static_cast<int>(w.contactEvents().size());
    };
    for (int i = 0; i < 240; ++i) step();
    ASSERT_FALSE(box->awake());
    ASSERT_EQ(enters, 1);
    ASSERT_EQ(contacts, 31);  // every box on the ground, once

    for (int i = 0; i < 120; ++i) step();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(contacts, 31);

    trigger->SetPose({{0, 0, -20}, {}});
    for (int i = 0; i < 60; ++i) step();
    EXPECT_FALSE(box->awake());
    EXPECT_EQ(exits, 0);

    Ball(w, {0, 3, 0}, {0, -6, 0});
    for (int i = 0; i < 60; ++i) step();
    EXPECT_TRUE(box->awake()) << "hit";
    EXPECT_EQ(contacts, 32);  // the ball on the box
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 1);

    w.RemoveBody(ground);
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(contacts, 32);
    EXPECT_EQ(w.bodyCount(), 33u);
}

// The ground keeps the right pairs through boxes leaving it for good, boxes arriving, and a box
// leaving and coming back: taken away, it takes exactly its own pairs, in whatever state its
// list of partners was left.
TEST(PhysicsWorld, RemovingABodyTakesExactlyItsPairsAfterPartnersCameAndWent) {
    PhysicsWorld w;
    Body* ground = Ground(w);
    auto pairs = [&] { return w.bt().getPairCache()->getNumOverlappingPairs(); };
    std::vector<Body*> boxes;
    for (int i = 0; i < 12; ++i) boxes.push_back(Box(w, {static_cast<float>(i) * 3, 0.5f, 0}));
    for (int i = 0; i < 30; ++i) w.Step(kDt);
    ASSERT_EQ(pairs(), 12);
    for (int i = 0; i < 9; ++i) w.RemoveBody(boxes[static_cast<size_t>(i)]);
    w.Step(kDt);
    EXPECT_EQ(pairs(), 3);
    for (int i = 0; i < 3; ++i) Box(w, {static_cast<float>(i) * 3, 0.5f, 10});
    Body* jumper = boxes.back();
    jumper->velocity({0, 8, 0});
    bool left = false;
    for (int i = 0; i < 240; ++i) {
        w.Step(kDt);
        left = left || pairs() == 5;
    }
    EXPECT_TRUE(left) << "the jumper's pair went while it was in the air";
    ASSERT_EQ(pairs(), 6) << "and came back when it landed";

    w.RemoveBody(ground);
    EXPECT_EQ(pairs(), 0);
    for (int i = 0; i < 30; ++i) w.Step(kDt);
    EXPECT_LT(jumper->pose().position.y, 0.0f) << "nothing holds it up any more";
    EXPECT_EQ(pairs(), 0);
}

// A step looks at sleeping islands only when something awake shares a pair with them: then
// the whole island wakes at once, however far a member is from what touched it.
TEST(PhysicsWorld, SomethingAwakeWakesTheWholeSleepingIslandItTouches) {
    PhysicsWorld w;
    Ground(w);
    std::vector<Body*> row;  // boxes side by side: one island
    for (int i = 0; i < 5; ++i) row.push_back(Box(w, {static_cast<float>(i) * 1.0f, 0.5f, 0}));
    Body* lone = Box(w, {0, 0.5f, 10});
    for (int i = 0; i < 240; ++i) w.Step(kDt);
    for (Body* b : row) ASSERT_FALSE(b->awake());
    ASSERT_FALSE(lone->awake());

    Ball(w, {-3, 0.5f, 0}, {6, 0, 0}, 5);
    int firstWoke = -1, lastWoke = -1;
    for (int i = 0; i < 60 && lastWoke < 0; ++i) {
        w.Step(kDt);
        if (firstWoke < 0 && row.front()->awake()) firstWoke = i;
        if (lastWoke < 0 && row.back()->awake()) lastWoke = i;
    }
    ASSERT_GE(firstWoke, 0) << "the ball reached the row";
    EXPECT_EQ(lastWoke, firstWoke);
    EXPECT_FALSE(lone->awake());

    // A kinematic body moved against a sleeper wakes it; its neighbour in the island too.
    for (int i = 0; i < 400; ++i) w.Step(kDt);
    ASSERT_FALSE(row.back()->awake());
    BodyDesc plate;
    plate.kind = BodyKind::Kinematic;
    plate.shapes = {ShapeDesc::Box({0.5f, 0.5f, 0.5f})};
    plate.pose.position = {0, 0.5f, 8.5f};
    Body* pusher = w.AddBody(plate);
    for (int i = 1; i <= 30 && !lone->awake(); ++i) {
        pusher->MoveTo({{0, 0.5f, 8.5f + 0.02f * static_cast<float>(i)}, {}});
        w.Step(kDt);
    }
    EXPECT_TRUE(lone->awake());
    EXPECT_FALSE(row.back()->awake());
}

// A static box of the given half size, the middle of its top face at `at`.
Body* Shelf(PhysicsWorld& w, Vector3 at, Vector3 half = {1, 0.5f, 1}) {
    BodyDesc d;
    d.shapes = {ShapeDesc::Box(half)};
    d.pose.position = {at.x, at.y - half.y, at.z};
    return w.AddBody(d);
}

bool Paired(PhysicsWorld& w, const Body* a, const Body* b) {
    return w.bt().getPairCache()->findPair(a->object()->getBroadphaseHandle(),
                                           b->object()->getBroadphaseHandle()) != nullptr;
}

// Boxes asleep on what holds them up: a body that goes wakes exactly those that touched it, a
// dynamic support as well as a static one, and they fall at once (one onto the shelf below). A box
// whose bounds only overlap the one that goes sleeps on where it rests, and so does a box left
// inside a trigger that goes.
TEST(PhysicsWorld, ABodyThatGoesWakesWhatRestedOnIt) {
    PhysicsWorld w;
    Body* shelf = Shelf(w, {0, 0, 0});
    Body* onShelf = Box(w, {0, 0.5f, 0});
    Shelf(w, {1.525f, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body* beside = Box(w, {1.525f, 0.5f, 0});  // 0.025 off the shelf's side: no contact
    Shelf(w, {10, 0, 0});
    Body* under = Box(w, {10, 0.5f, 0});
    Body* onTop = Box(w, {10, 1.5f, 0});
    Shelf(w, {20, 0, 0});
    Body* inside = Box(w, {20, 0.5f, 0});
    BodyDesc t;
    t.sensor = true;
    t.shapes = {ShapeDesc::Box({2, 2, 2})};
    t.pose.position = {20, 0, 0};
    Body* trigger = w.AddBody(t);
    const std::vector<Body*> boxes{onShelf, beside, under, onTop, inside};
    for (int i = 0; i < 300; ++i) w.Step(kDt);
    for (const Body* b : boxes) ASSERT_FALSE(b->awake()) << "box " << b->id() << " sleeps";
    ASSERT_TRUE(Paired(w, shelf, beside)) << "their bounds overlap";

    w.RemoveBody(trigger);
    w.Step(kDt);
    EXPECT_FALSE(inside->awake()) << "a trigger that goes wakes nothing";

    const float top = onShelf->pose().position.y;
    w.RemoveBody(shelf);
    w.RemoveBody(under);
    w.Step(kDt);
    EXPECT_TRUE(onShelf->awake());
    EXPECT_TRUE(onTop->awake()) << "a dynamic support";
    EXPECT_FALSE(beside->awake()) << "bounds that only overlap";
    EXPECT_FALSE(inside->awake());
    w.Step(kDt);
    EXPECT_LT(onShelf->velocity().y, 0.0f);
    EXPECT_LT(onShelf->pose().position.y, top);
    EXPECT_LT(onTop->velocity().y, 0.0f);
    for (int i = 0; i < 60; ++i) w.Step(kDt);
    EXPECT_LT(onShelf->pose().position.y, -3.0f) << "nothing holds it up any more";
    EXPECT_NEAR(onTop->pose().position.y, 0.5f, 0.05f) << "on the shelf under it";
}

// The impulse a ball gets from hitting a wall at `speed`.
float WallImpulse(float speed) {
    PhysicsWorld w;
    BodyDesc wall;
    wall.shapes = {ShapeDesc::Box({5, 5, 0.5f})};
    wall.pose.position = {0, 0, 5};
    Body* wallBody = w.AddBody(wall);
    Body* ball = Ball(w, {0, 0, 0}, {0, 0, speed}, 10);
    float total = 0;
    int reports = 0;
    for (int i = 0; i < 240; ++i) {
        w.Step(kDt);
        for (const auto& c : w.contactEvents()) {
            EXPECT_TRUE((c.a == ball && c.b == wallBody) || (c.b == ball && c.a == wallBody));
            total += c.impulseMagnitude;
            ++reports;
        }
    }
    EXPECT_EQ(reports, 1) << "one report per contact, at its start";
    return total;
}

TEST(PhysicsWorld, ContactImpulseGrowsWithSpeed) {
    float slow = WallImpulse(3), fast = WallImpulse(12);
    EXPECT_GT(slow, 10.0f);  // at least m·v of a stop
    EXPECT_GT(fast, 3.0f * slow);
}

TEST(PhysicsWorld, RaycastSkipsTriggersUnlessAsked) {
    PhysicsWorld w;
    Body* ground = Ground(w);
    BodyDesc t;
    t.sensor = true;
    t.shapes = {ShapeDesc::Box({1, 1, 1})};
    t.pose.position = {0, 3, 0};
    Body* trigger = w.AddBody(t);
    RayHit hit;
    ASSERT_TRUE(w.Raycast({0, 10, 0}, {0, -10, 0}, hit));
    EXPECT_EQ(hit.body, ground);
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    ASSERT_TRUE(w.Raycast({0, 10, 0}, {0, -10, 0}, hit, true));
    EXPECT_EQ(hit.body, trigger);
    EXPECT_FALSE(w.Raycast({0, 10, 0}, {0, 5, 0}, hit));
}

// Where a box resting on a kinematic plate is after game code has moved the plate by `travel`
// over two seconds.
Vector3 RideOnKinematicPlate(Vector3 travel, Vector3* plateVelocity = nullptr) {
    PhysicsWorld w;
    BodyDesc plate;
    plate.kind = BodyKind::Kinematic;
    plate.shapes = {ShapeDesc::Box({4, 0.25f, 4})};
    Body* lift = w.AddBody(plate);
    Body* box = Box(w, {0, 0.8f, 0});
    for (int i = 0; i < 60; ++i) w.Step(kDt);
    for (int i = 1; i <= 120; ++i) {
        lift->MoveTo({travel * (static_cast<float>(i) / 120.0f), {}});
        w.Step(kDt);
    }
    if (plateVelocity) *plateVelocity = lift->velocity();
    return box->pose().position;
}

// A kinematic body moved by game code pushes what rests on it up, and carries it sideways by
// friction: the solver has the velocity of its motion.
TEST(PhysicsWorld, KinematicBodyLiftsAndCarriesWhatRestsOnIt) {
    EXPECT_NEAR(RideOnKinematicPlate({0, 2, 0}).y, 2.75f, 0.1f);
    Vector3 velocity;
    const Vector3 carried = RideOnKinematicPlate({1.5f, 0, 0}, &velocity);
    EXPECT_NEAR(velocity.x, 1.5f / 120.0f / kDt, 0.05f);
    EXPECT_GT(carried.x, 1.2f) << "the box rode along";
}

TEST(Deformation, DentsNearTheImpactWithinTheBound) {
    MeshData m = MakeBoxMesh({2, 1, 4}, 4);
    ASSERT_EQ(m.vertices.size(), 6u * 25u);
    ASSERT_EQ(m.indices.size(), 6u * 16u * 6u);
    auto original = m.vertices;
    DentParams p;
    p.radius = 1.0f;
    p.depth = 0.1f;
    p.maxDisplacement = 0.25f;
    Vector3 hit{0, 0, 2};  // the middle of the front face
    int moved = Dent(m.vertices, original, hit, {0, 0, -1}, p);
    EXPECT_GT(moved, 0);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        float before = (original[i] - hit).magnitude();
        if (before >= p.radius) {
            EXPECT_EQ(m.vertices[i], original[i]);
        }
    }
    // Blow after blow, nothing moves further than the bound.
    for (int k = 0; k < 20; ++k) Dent(m.vertices, original, hit, {0, 0, -1}, p);
    float most = 0;
    for (size_t i = 0; i < m.vertices.size(); ++i)
        most = std::max(most, (m.vertices[i] - original[i]).magnitude());
    EXPECT_NEAR(most, 0.25f, 1e-4f);
    // Nonsense input moves nothing.
    EXPECT_EQ(Dent(m.vertices, original, {NAN, 0, 0}, {0, 0, -1}, p), 0);
    EXPECT_EQ(Dent(m.vertices, original, hit, {0, 0, 0}, p), 0);
}

TEST(FollowCamera, SettlesBehindAndAboveTheTarget) {
    FollowCameraState st;
    FollowCameraSettings s;
    Pose target{{10, 0, 10}, Quaternion::AngleAxis(90, Vector3::up())};  // facing +x
    FollowCameraStep(st, target, s, kDt);
    EXPECT_NEAR(st.pose.position.x, 10 - s.distance, 1e-3f);
    EXPECT_NEAR(st.pose.position.y, s.height, 1e-3f);
    // The target turns around: the camera swings round behind it over time, not at once.
    target.rotation = Quaternion::AngleAxis(-90, Vector3::up());
    FollowCameraStep(st, target, s, kDt);
    EXPECT_LT(st.pose.position.x, 10.0f);
    for (int i = 0; i < 600; ++i) FollowCameraStep(st, target, s, kDt);
    EXPECT_NEAR(st.pose.position.x, 10 + s.distance, 0.05f);
    Vector3 look = st.pose.rotation * Vector3::forward();
    EXPECT_LT(look.x, -0.9f);
}

}  // namespace
}  // namespace wy
