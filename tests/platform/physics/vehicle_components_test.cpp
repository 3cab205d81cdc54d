#include <gtest/gtest.h>

#include <cstring>

#include "platform/physics/Physics.h"
#include "platform/physics/Vehicle.h"
#include "platform/physics/VehicleCamera.h"
#include "testkit/Harness.h"
#include "testkit/TestVehicle.h"

namespace wy {
namespace {

// Records what reaches the object it sits on.
class Probe : public Component {
  public:
    std::vector<std::string> enters, exits;  // tags of the other colliders
    std::vector<Collision> hits;
    void OnTriggerEnter(Collider& other) override { enters.push_back(other.tag()); }
    void OnTriggerExit(Collider& other) override { exits.push_back(other.tag()); }
    void OnCollisionEnter(const Collision& c) override { hits.push_back(c); }
    long Count(const std::vector<std::string>& v, const std::string& tag) const {
        return std::count(v.begin(), v.end(), tag);
    }
};

std::shared_ptr<const VehicleTemplate> TestTemplate(float topSpeed = 100) {
    return test::TestVehicleTemplate(topSpeed);
}

GameObject* StaticBox(const std::string& name, Vector3 at, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().position(at);
    go->AddComponent<BoxCollider>(size);
    return go;
}

class VehicleComponents : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        StaticBox("Road", {0, -0.5f, 400}, {40, 1, 1000});
    }
    VehicleController* Player(float topSpeed = 100) {
        return SpawnVehicle(TestTemplate(topSpeed), {0, 0.8f, 0}, {}, VehicleSpawnMode::Player);
    }
    // A 1 m crate of 5 kg.
    static GameObject* Crate(Vector3 at, const std::string& name = "Crate") {
        GameObject* c = GameObject::Create(name);
        c->transform().position(at);
        c->AddComponent<BoxCollider>();
        c->AddComponent<Rigidbody>(5.0f);
        return c;
    }
    // After bodies went: one dropped at `at` comes to rest on the road within `seconds`.
    void ExpectANewBodyLands(Vector3 at, double seconds) {
        GameObject* late = Crate(at, "Late");
        RunFor(seconds);
        EXPECT_NEAR(late->transform().position().y, 0.5f, 0.05f) << "a new body lands as before";
    }

    // The vehicle, with the box trigger the level gives it (tagged like the vehicle), driven
    // through a checkpoint gate on the road; the probes on the gate and on the vehicle, or none
    // if it never got through.
    struct GateRun {
        Probe* gate = nullptr;
        Probe* car = nullptr;
    };
    GateRun DriveThroughGate(bool triggersOnly) {
        GameObject* gate = StaticBox("Checkpoint", {0, 1, 60}, {12, 4, 2});
        gate->GetComponent<BoxCollider>()->isTrigger(true);
        gate->GetComponent<BoxCollider>()->triggersOnly(triggersOnly);
        auto* gateProbe = gate->AddComponent<Probe>();
        VehicleController* car = Player();
        auto* box = car->gameObject().AddComponent<BoxCollider>(Vector3{2, 1.5f, 4.4f}, true);
        box->center({0, 0.4f, 0});
        box->Refresh();
        auto* carProbe = car->gameObject().AddComponent<Probe>();
        car->throttleInput = 1;
        if (!RunUntil([&] { return car->transform().position().z > 90; }, 30)) return {};
        RunFor(0.5);
        return {gateProbe, carProbe};
    }
};

TEST_F(VehicleComponents, BodyFallsAndItsTransformFollows) {
    GameObject* box = GameObject::Create("Crate");
    box->transform().position({3, 4, 0});
    box->AddComponent<BoxCollider>();
    auto* rb = box->AddComponent<Rigidbody>(5.0f);
    RunFor(3);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
    // Moving the transform moves the body (a respawn).
    box->transform().position({3, 2, 10});
    RunFor(0.05);
    EXPECT_NEAR(box->transform().position().z, 10, 0.01f);
    EXPECT_LT(box->transform().position().y, 2.0f);
    EXPECT_EQ(rb->colliders().size(), 1u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 10, 10}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), box);
    EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(VehicleComponents, StaticCollidersFollowEveryMoveOfTheirTransformsAndCentres) {
    GameObject* rig = GameObject::Create("Rig");
    GameObject* wall = GameObject::Create("Wall", &rig->transform());
    auto* box = wall->AddComponent<BoxCollider>(Vector3{2, 2, 2});
    auto hitsAt = [](Vector3 from) {
        RaycastHit hit;
        return Physics::Raycast(from, {0, 0, 1}, hit, 50) ? hit.point.z : -1.0f;
    };
    RunFrames(2);
    EXPECT_NEAR(hitsAt({0, 0, -20}), -1, 1e-3f);
    rig->transform().position({0, 0, 10});  // an ancestor moves
    RunFrames(1);
    EXPECT_NEAR(hitsAt({0, 0, -20}), 9, 1e-3f);
    box->center({0, 0, 5});  // the shape moves within its object
    RunFrames(1);
    EXPECT_NEAR(hitsAt({0, 0, -20}), 14, 1e-3f);
    RunFrames(5);  // and stays where it is when nothing moves
    EXPECT_NEAR(hitsAt({0, 0, -20}), 14, 1e-3f);
    // Moved to another parent, it follows that one and no longer the first.
    GameObject* other = GameObject::Create("Other");
    other->transform().position({0, 0, 15});
    wall->transform().SetParent(&other->transform(), false);
    RunFrames(1);
    EXPECT_NEAR(hitsAt({0, 0, -20}), 19, 1e-3f);
    rig->transform().position({0, 0, -10});
    RunFrames(1);
    EXPECT_NEAR(hitsAt({0, 0, -20}), 19, 1e-3f);
    other->transform().position({0, 0, 20});
    RunFrames(1);
    EXPECT_NEAR(hitsAt({0, 0, -20}), 24, 1e-3f);
}

TEST_F(VehicleComponents, SleepingBodyRestsWhereItFellAsleepAndWakesWhenMoved) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().position({5, 1, 0});
    crate->AddComponent<BoxCollider>();
    auto* rb = crate->AddComponent<Rigidbody>(5.0f);
    ASSERT_TRUE(RunUntil([&] { return !rb->body()->awake(); }, 20)) << "it falls asleep";
    const Pose rest = rb->body()->pose();
    RunFrames(30);
    EXPECT_EQ(crate->transform().position(), rest.position) << "the last moving step is kept";
    EXPECT_EQ(crate->transform().rotation(), rest.rotation);
    crate->transform().position({5, 3, 0});  // a respawn wakes it and it falls again
    RunFrames(1);
    EXPECT_TRUE(rb->body()->awake());
    RunFor(2);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

// A step passes sleeping bodies by, but what game code asks of one still reaches it.
TEST_F(VehicleComponents, ASleepingBodyStillTakesNewShapesAndLeavesAnIgnoredBodyOnTime) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().position({5, 1, 0});
    auto* box = crate->AddComponent<BoxCollider>();
    auto* rb = crate->AddComponent<Rigidbody>(5.0f);
    GameObject* other = GameObject::Create("Other");
    other->transform().position({-5, 1, 0});
    other->AddComponent<BoxCollider>();
    auto* otherRb = other->AddComponent<Rigidbody>(5.0f);
    ASSERT_TRUE(RunUntil([&] { return !rb->body()->awake() && !otherRb->body()->awake(); }, 20));

    rb->IgnoreCollisionsWith(otherRb, 3);  // longer than it takes to fall asleep again
    EXPECT_EQ(rb->body()->group, otherRb);
    RunFor(2.9f);
    EXPECT_FALSE(rb->body()->awake());
    EXPECT_EQ(rb->body()->group, otherRb);
    RunFor(0.2f);
    EXPECT_EQ(rb->body()->group, rb) << "back in its own group, asleep or not";

    ASSERT_TRUE(RunUntil([&] { return !rb->body()->awake(); }, 20));
    RunFrames(5);
    box->size = {1, 3, 1};
    box->Refresh();
    RunFor(2);
    EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.05f) << "it stands on its new shape";
}

// A crate asleep on a shelf falls at once when the shelf goes, whichever way it goes.
TEST_F(VehicleComponents, SleepingCrateFallsWhenItsShelfGoes) {
    struct Case {
        const char* way;
        void (*take)(GameObject& shelf);
    };
    const Case cases[] = {
        {"destroyed", [](GameObject& s) { Destroy(&s); }},
        {"collider destroyed", [](GameObject& s) { Destroy(s.GetComponent<BoxCollider>()); }},
        {"collider disabled", [](GameObject& s) { s.GetComponent<BoxCollider>()->enabled(false); }},
        {"switched off", [](GameObject& s) { s.SetActive(false); }},
    };
    float x = -15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        GameObject* shelf = StaticBox("Shelf", {x, 4.5f, 0}, {2, 1, 2});
        GameObject* crate = GameObject::Create("Crate");
        crate->transform().position({x, 5.5f, 0});
        crate->AddComponent<BoxCollider>();
        auto* rb = crate->AddComponent<Rigidbody>(5.0f);
        x += 10;
        ASSERT_TRUE(RunUntil([&] { return !rb->body()->awake(); }, 20)) << "it falls asleep";
        const float rest = crate->transform().position().y;
        c.take(*shelf);
        RunFrames(2);
        EXPECT_TRUE(rb->body()->awake());
        EXPECT_LT(rb->velocity().y, 0.0f);
        EXPECT_LT(crate->transform().position().y, rest);
        RunFor(1.5);
        EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "down on the road";
    }
}

TEST_F(VehicleComponents, BodiesRemovedInBulkLeaveTheOthersColliding) {
    std::vector<GameObject*> crates;
    for (int i = 0; i < 40; ++i) {
        crates.push_back(Crate({(i % 8) * 2.0f - 7, 0.6f + (i / 8) * 1.1f, 20}));
    }
    RunFor(2);  // stacked, touching the road and each other
    for (size_t i = 0; i < crates.size(); i += 2) Destroy(crates[i]);
    RunFor(2);
    for (size_t i = 1; i < crates.size(); i += 2) {
        EXPECT_GT(crates[i]->transform().position().y, 0.4f) << "crate " << i << " stays up";
        EXPECT_LT(crates[i]->transform().position().y, 6.0f);
    }
    ExpectANewBodyLands({12, 3, 0}, 2);
}

// A list long enough that removal reads ahead of the bodies still to go (4,096 and more): a
// single layer of crates side by side, each touching the road and its neighbours, half of them
// removed in the order they were made.
TEST_F(VehicleComponents, ALongListOfBodiesRemovedInOrderLeavesTheOthersResting) {
    constexpr int kAcross = 36, kCrates = 5000;
    std::vector<GameObject*> crates;
    for (int i = 0; i < kCrates; ++i) {
        crates.push_back(Crate({(i % kAcross) - 17.5f, 0.5f, 10.0f + (i / kAcross)}));
    }
    RunFor(0.2);
    for (size_t i = 0; i < crates.size(); i += 2) Destroy(crates[i]);
    RunFor(0.5);
    for (size_t i = 1; i < crates.size(); i += 2)
        ASSERT_NEAR(crates[i]->transform().position().y, 0.5f, 0.05f) << "crate " << i;
    ExpectANewBodyLands({0, 3, 5}, 1);
}

TEST_F(VehicleComponents, PlayerVehicleDrivesToItsTopSpeedAndShowsItOnTheDashboard) {
    int hooked = 0;
    auto enabled = VehicleController::OnVehicleEnabled().Add([&](VehicleController* v) {
        ++hooked;
        v->defaultTopSpeed = v->maxspeed = 60;  // the game's own top speed
    });
    VehicleController* car = Player();
    enabled.Disconnect();
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(VehicleController::ActivePlayer(), car);
    EXPECT_EQ(car->gameObject().tag, "Player");
    EXPECT_FALSE(car->rigidbody()->isKinematic());
    GameObject* dash = GameObject::Create("Dashboard");
    auto* dashboard = dash->AddComponent<VehicleDashboard>();
    car->throttleInput = 1;
    float top = 0;
    for (int s = 0; s < 30; ++s) {
        RunFor(1);
        top = std::max(top, dashboard->KMH());
    }
    EXPECT_GT(dashboard->KMH(), 57.0f);
    EXPECT_LE(top, 60.5f);
    EXPECT_FLOAT_EQ(dashboard->KMH(), car->speed());
    EXPECT_GT(car->transform().position().z, 200.0f);
    // The wheel objects ride along under the body.
    Vector3 wheel = car->wheels[0]->transform().position();
    EXPECT_NEAR(wheel.z, car->transform().position().z + 1.3f, 0.1f);
    EXPECT_LT(wheel.y, car->transform().position().y);
    // A put-back stops it where it is put.
    car->throttleInput = 0;
    car->Teleport({0, 0.7f, 10}, Quaternion::AngleAxis(180, Vector3::up()));
    RunFor(0.5);
    EXPECT_LT(car->speed(), 2.0f);
    EXPECT_NEAR(car->transform().position().z, 10, 0.2f);
    EXPECT_LT(car->transform().forward().z, -0.99f);
}

TEST_F(VehicleComponents, WheelsStayOnTheSuspensionInFramesWithoutAPhysicsStep) {
    VehicleController* car = Player();
    car->throttleInput = 1;
    RunFor(1);
    Time::timeScale(0);  // an ad over the level: frames go on, the physics does not step
    const uint64_t steps = Physics::World().stepCount();
    Transform& wheel = car->wheels[0]->transform();
    const Vector3 at = wheel.position();
    RunFrames(2);
    EXPECT_EQ(wheel.position(), at);
    // Moved by something else, the wheel, or the object holding the wheels, is put back.
    wheel.position(at + Vector3{0, 2, 0});
    RunFrames(1);
    EXPECT_LT(Vector3::Distance(wheel.position(), at), 1e-4f);
    wheel.parent()->position(wheel.parent()->position() + Vector3{0, 0, 3});
    RunFrames(1);
    EXPECT_LT(Vector3::Distance(wheel.position(), at), 1e-4f);
    // The chassis placed at once, without a step, takes its wheels along.
    Body* chassis = car->rigidbody()->body();
    Pose moved = chassis->pose();
    moved.position = moved.position + Vector3{5, 0, 0};
    chassis->SetPose(moved);
    RunFrames(1);
    EXPECT_NEAR(wheel.position().x, at.x + 5, 1e-3f);
    EXPECT_EQ(Physics::World().stepCount(), steps);
    Time::timeScale(1);
}

TEST_F(VehicleComponents, PreviewStaysPutWithoutControl) {
    auto* preview =
        SpawnVehicle(TestTemplate(), {0, 20, 0}, {}, VehicleSpawnMode::Preview);  // in the air
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->gameObject().tag, "Untagged");
    EXPECT_FALSE(preview->engineRunning);
    EXPECT_FALSE(preview->canControl);
    EXPECT_EQ(VehicleController::ActivePlayer(), nullptr);
    preview->throttleInput = 1;
    RunFor(2);
    EXPECT_EQ(preview->transform().position(), (Vector3{0, 20, 0}));
    EXPECT_EQ(preview->speed(), 0.0f);
    // Registered later (the menu's play button), it drops and drives.
    preview->StartEngine();
    preview->SetCanControl(true);
    preview->RegisterAsPlayer();
    RunFor(4);
    EXPECT_LT(preview->transform().position().y, 1.0f);
    EXPECT_GT(preview->speed(), 10.0f);
}

TEST_F(VehicleComponents, NothingSpawnsFromARefusedTemplate) {
    auto tpl = VehicleTemplate::Load("No Such Vehicle");
    EXPECT_EQ(tpl, nullptr);
    EXPECT_EQ(SpawnVehicle(tpl, {}, {}, VehicleSpawnMode::Player), nullptr);
    EXPECT_TRUE(log.Contains("[Vehicle] Nothing to spawn: no template"));
    EXPECT_EQ(VehicleController::ActivePlayer(), nullptr);
}

TEST_F(VehicleComponents, TriggerSeesTheVehicleEnterOnceAndLeaveOnce) {
    const GateRun run = DriveThroughGate(false);
    ASSERT_NE(run.gate, nullptr);
    EXPECT_EQ(run.gate->Count(run.gate->enters, "Player"), 1);
    EXPECT_EQ(run.gate->Count(run.gate->exits, "Player"), 1);
    // Each collider reports for itself: the body and the bonnet sit on untagged children, so
    // triggers that look for the tag hear of the vehicle once.
    EXPECT_EQ(run.gate->Count(run.gate->enters, "Untagged"), 2);
    EXPECT_EQ(run.gate->Count(run.gate->exits, "Untagged"), 2);
    // The vehicle hears of the gate through each of its three colliders (the road, a solid it
    // rests on, raises no trigger event).
    EXPECT_EQ(run.car->Count(run.car->enters, "Untagged"), 3);
}

TEST_F(VehicleComponents, ATriggerForTriggersOnlyHearsOfTheVehiclesOwnTriggerBoxAlone) {
    // The gate of the test above, meeting triggers only: the vehicle's body and bonnet pass
    // through unreported, its trigger box enters and leaves once, and the vehicle hears of the
    // gate once (through that box).
    const GateRun run = DriveThroughGate(true);
    ASSERT_NE(run.gate, nullptr);
    EXPECT_EQ(run.gate->enters, std::vector<std::string>{"Player"});
    EXPECT_EQ(run.gate->exits, std::vector<std::string>{"Player"});
    EXPECT_EQ(run.car->enters, std::vector<std::string>{"Untagged"});
    EXPECT_EQ(run.car->exits, std::vector<std::string>{"Untagged"});
}

// Drives into a wall at a given speed; returns the impulse the vehicle reported.
float HitWall(VehicleController* car, float kmh) {
    StaticBox("Wall", {0, 1.5f, 50}, {30, 3, 1});
    auto* probe = car->gameObject().AddComponent<Probe>();
    float reported = 0;
    auto collided = car->collided.Add([&](const Collision& c) { reported += c.impulseMagnitude; });
    car->defaultTopSpeed = kmh;
    car->throttleInput = 1;
    for (int i = 0; i < 60 * 40 && probe->hits.empty(); ++i) Engine::Step();
    EXPECT_EQ(probe->hits.size(), 1u);
    if (probe->hits.empty()) return 0;
    const Collision& c = probe->hits[0];
    EXPECT_EQ(c.gameObject->name, "Wall");
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.thisCollider->gameObject().name, "Body");
    EXPECT_LT(c.impulse.z, 0.0f) << "pushed back";
    EXPECT_GT(c.contactCount, 0);
    EXPECT_FLOAT_EQ(reported, c.impulseMagnitude);
    return c.impulseMagnitude;
}

TEST_F(VehicleComponents, WallImpulseGrowsWithSpeed) {
    float slow = HitWall(Player(), 20);
    Engine::Shutdown();
    Engine::Init(std::make_unique<SimulatedClock>());
    StaticBox("Road", {0, -0.5f, 400}, {40, 1, 1000});
    float fast = HitWall(Player(), 60);
    EXPECT_GT(slow, 1200 * 20 / 3.6f * 0.5f);
    EXPECT_GT(fast, slow * 2);
}

TEST_F(VehicleComponents, CollisionFeedsTheDeformer) {
    VehicleController* car = Player();
    MeshDeformer* d = car->deformer();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsSetUp());
    std::vector<MeshPart*> meshes;
    for (auto& m : car->meshParts) meshes.push_back(m.get());
    d->Setup(meshes);
    int dents = 0;
    auto collided = car->collided.Add([&](const Collision& c) { dents += d->Feed(c); });
    StaticBox("Wall", {0, 1.5f, 60}, {30, 3, 1});
    car->throttleInput = 1;
    RunFor(8);
    EXPECT_GT(dents, 0);
    float most = 0;
    for (auto& m : car->meshParts)
        for (size_t i = 0; i < m->vertices().size(); ++i)
            most = std::max(most, (m->vertices()[i] - m->original()[i]).magnitude());
    EXPECT_GT(most, 0.0f);
    EXPECT_LE(most, car->vehicleTemplate()->maxDeform + 1e-5f);
}

TEST_F(VehicleComponents, ADentShowsOnItsOwnVehicleAloneThoughPanelsOfOneSizeShareTheirMesh) {
    auto tpl = TestTemplate(100);
    VehicleController* a = SpawnVehicle(tpl, {0, 0.8f, 0}, {}, VehicleSpawnMode::Preview);
    VehicleController* b = SpawnVehicle(tpl, {10, 0.8f, 0}, {}, VehicleSpawnMode::Preview);
    ASSERT_FALSE(a->meshParts.empty());
    ASSERT_EQ(a->meshParts.size(), b->meshParts.size());
    MeshPart* pa = a->meshParts.back().get();
    MeshPart* pb = b->meshParts.back().get();
    const std::vector<Vector3> authored = pb->vertices();
    ASSERT_FALSE(authored.empty());
    Vector3 nose = pa->transform().TransformPoint(pa->original().front());
    EXPECT_GT(pa->Dent(nose, pa->transform().forward() * -1.0f, {0.5f, 0.1f, 0.25f}), 0);
    EXPECT_FALSE(pa->vertices() == pa->original());
    EXPECT_EQ(pb->vertices(), authored) << "the other vehicle's panel is untouched";
    EXPECT_EQ(pb->original(), authored);
    EXPECT_EQ(pa->original(), authored) << "and so is what both were made from";
    EXPECT_EQ(pa->indices(), pb->indices());
}

TEST_F(VehicleComponents, WheelsAndPartsBreakOffIntoFreeBodies) {
    VehicleController* car = Player();
    car->throttleInput = 1;
    RunFor(4);
    float v = car->rigidbody()->velocity().z;
    ASSERT_GT(v, 8.0f);
    // Armour shown: its pieces ride on the body.
    car->armour[0]->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(car->rigidbody()->colliders().size(), 3u);  // body, bonnet, plate
    EXPECT_EQ(car->attachedPartCount(), 1);
    car->DetachWheels();
    EXPECT_EQ(car->attachedWheelCount(), 0u);
    EXPECT_EQ(car->DetachParts(), 1);
    EXPECT_EQ(car->DetachParts(), 0);
    EXPECT_EQ(car->attachedPartCount(), 0);
    EXPECT_FALSE(car->detachableParts[0]) << "slot cleared";
    GameObject* plate = car->armour[0]->transform().GetChild(0)->gameObject().transform().parent()
                            ? &car->armour[0]->transform().GetChild(0)->gameObject()
                            : nullptr;
    ASSERT_NE(plate, nullptr);
    plate->GetComponent<DetachablePart>()->Detach();
    RunFrames(1);
    EXPECT_EQ(car->rigidbody()->colliders().size(), 1u);
    for (auto& w : car->wheels) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->transform().parent(), nullptr);
        auto* rb = w->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_NEAR(rb->velocity().z, v, 2.0f);
    }
    EXPECT_EQ(car->car()->attachedWheelCount(), 0u);
    EXPECT_FALSE(car->DetachWheel(0)) << "asking again changes nothing";
    EXPECT_NE(plate->GetComponent<Rigidbody>(), nullptr);
    // Switched off and on again, the vehicle still has no wheels.
    car->gameObject().SetActive(false);
    car->gameObject().SetActive(true);
    RunFrames(1);
    ASSERT_NE(car->car(), nullptr);
    EXPECT_EQ(car->car()->attachedWheelCount(), 0u);
    RunFor(3);
    // The body grinds along on its belly; the wheels go their own way.
    EXPECT_LT(car->transform().position().y, 0.3f);
    Vector3 mount = car->transform().TransformPoint({-0.8f, -0.35f, 1.3f});
    EXPECT_GT(Vector3::Distance(car->wheels[0]->transform().position(), mount), 1.0f);
}

TEST_F(VehicleComponents, KinematicLiftRaisesTheVehicle) {
    GameObject* lift = GameObject::Create("Lift");
    lift->transform().position({0, -0.2f, 30});
    lift->AddComponent<BoxCollider>(Vector3{4, 0.4f, 6});
    lift->AddComponent<Rigidbody>(1.0f, true);
    VehicleController* car =
        SpawnVehicle(TestTemplate(), {0, 1.0f, 30}, {}, VehicleSpawnMode::Player);
    RunFor(1);
    for (int i = 0; i < 120; ++i) {
        lift->transform().position({0, -0.2f + 3.0f * static_cast<float>(i) / 120.0f, 30});
        RunFrames(1);
    }
    RunFor(0.5);
    EXPECT_GT(car->transform().position().y, 3.2f);
}

TEST_F(VehicleComponents, ChaseCameraSitsBehindAndAbove) {
    VehicleController* car = Player();
    GameObject* cam = GameObject::Create("Camera");
    auto* vc = cam->AddComponent<VehicleCamera>();
    car->throttleInput = 1;
    RunFor(5);
    Vector3 c = cam->transform().position(), p = car->transform().position();
    EXPECT_LT(c.z, p.z - 3);
    EXPECT_GT(c.y, p.y + 1);
    Vector3 look = cam->transform().rotation() * Vector3::forward();
    EXPECT_GT(look.z, 0.8f);
    vc->ChangeCamera();
    RunFor(3);
    EXPECT_GT(cam->transform().position().y, c.y + 0.5f) << "the far view is higher";
}

TEST_F(VehicleComponents, SameInputsGiveTheSamePoseBitForBit) {
    auto run = [this] {
        Engine::Shutdown();
        Engine::Init(std::make_unique<SimulatedClock>());
        StaticBox("Road", {0, -0.5f, 400}, {40, 1, 1000});
        StaticBox("Wall", {3, 1.5f, 80}, {4, 3, 1});
        VehicleController* car = Player();
        for (int i = 0; i < 900; ++i) {
            car->throttleInput = (i / 100) % 3 ? 1.0f : 0.3f;
            car->steerInput = std::sin(static_cast<float>(i) * 0.01f) * 0.4f;
            car->boostInput = i > 400 && i < 460;
            Engine::Step();
        }
        return std::make_pair(car->transform().position(), car->transform().rotation());
    };
    auto a = run();
    auto b = run();
    EXPECT_EQ(std::memcmp(&a.first, &b.first, sizeof(Vector3)), 0);
    EXPECT_EQ(std::memcmp(&a.second, &b.second, sizeof(Quaternion)), 0);
}

}  // namespace
}  // namespace wy
