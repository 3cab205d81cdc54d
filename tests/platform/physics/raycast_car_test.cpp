/*
 * Drives cars along a flat strip of ground and checks their motion, then checks how vehicle
 * templates are parsed, refused and reloaded. A Track joins a world, a chassis body and a
 * RaycastCar; a test sets the car's input, runs some simulated time and reads speeds and poses.
 * Within a step Drive comes before the world's Step, and input stays in force until the test
 * changes it. The refusal tests compare exact texts, and the reload test works in a temporary
 * resource root.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/physics/RaycastCar.h"
#include "platform/physics/VehicleTemplate.h"

namespace wy {
namespace {

constexpr float kDt = 1.0f / 60.0f;

VehicleTemplate TestCar() {
    VehicleTemplate t;
    t.name = "Test";
    t.chassisSize = {1.8f, 0.5f, 4.0f};
    t.chassisCenter = {0, 0.25f, 0};
    t.mass = 1200;
    t.topSpeed = 100;
    t.engineForce = 7000;
    for (float z : {1.3f, -1.3f})
        for (float x : {-0.8f, 0.8f}) {
            VehicleWheelDesc w;
            w.position = {x, -0.05f, z};
            w.steer = z > 0;
            w.drive = true;
            w.handbrake = z < 0;
            t.wheels.push_back(w);
        }
    return t;
}

struct Track {
    PhysicsWorld world;
    Body* ground = nullptr;
    Body* chassis = nullptr;
    // Declared after world, so the car is destroyed while the world it was given still exists.
    std::unique_ptr<RaycastCar> car;

    explicit Track(const VehicleTemplate& t) {
        BodyDesc g;
        // The top face lies at y 0. The strip ends at z 3000 and the car starts at -2900, which
        // leaves 5900 ahead; 40 seconds at 100 km/h use about 1100.
        g.shapes = {ShapeDesc::Box({500, 0.5f, 3000})};
        g.pose.position = {0, -0.5f, 0};
        ground = world.AddBody(g);
        chassis = world.AddBody(RaycastCar::ChassisDesc(t, {{0, 0.8f, -2900}, {}}));
        car = std::make_unique<RaycastCar>(world, *chassis, t);
    }
    // Runs whole steps of 1/60 second and drops any fraction: 0.1 gives 6 steps. Input that
    // changes from step to step needs its own loop.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            car->Drive(kDt);
            world.Step(kDt);
        }
    }
};

TEST(RaycastCar, SettlesOnItsWheels) {
    Track t(TestCar());
    t.Run(3);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(t.car->wheelGrounded(i)) << i;
    EXPECT_LT(t.car->SpeedKmh(), 0.2f);
    Pose p = t.chassis->pose();
    EXPECT_GT(p.position.y, 0.45f);  // the body stays clear of the road
    EXPECT_GT((p.rotation * Vector3::up()).y, 0.999f);
}

TEST(RaycastCar, TopSpeedHoldsAndBoostRaisesItByHalf) {
    VehicleTemplate tpl = TestCar();
    tpl.boostCapacity = 1000;  // enough reserve for the whole run
    Track t(tpl);
    t.car->input.throttle = 1;
    float top = 0;
    // The largest of the once-a-second samples limits overshoot, while the last one shows that the
    // speed is held.
    for (int s = 0; s < 40; ++s) {
        t.Run(1);
        top = std::max(top, t.car->SpeedKmh());
    }
    EXPECT_GT(t.car->SpeedKmh(), 95.0f);
    EXPECT_LE(top, 100.5f);
    EXPECT_NEAR(t.car->ForwardSpeedKmh(), t.car->SpeedKmh(), 0.5f);  // straight ahead

    t.car->input.boost = true;
    t.Run(0.1f);
    EXPECT_TRUE(t.car->boosting());
    EXPECT_FLOAT_EQ(t.car->maxspeed, 150.0f);
    top = 0;
    for (int s = 0; s < 20; ++s) {
        t.Run(1);
        top = std::max(top, t.car->SpeedKmh());
    }
    EXPECT_GT(t.car->SpeedKmh(), 140.0f);
    EXPECT_LE(top, 150.5f);
}

TEST(RaycastCar, BoostNeedsReserveAndRefills) {
    VehicleTemplate tpl = TestCar();
    tpl.boostCapacity = 10;
    tpl.boostDrain = 10;
    tpl.boostRefill = 5;
    Track t(tpl);
    t.car->input.boost = true;
    t.Run(0.5f);  // 10 → 5
    EXPECT_TRUE(t.car->boosting());
    t.Run(0.1f);  // below 5: boost stops
    EXPECT_FALSE(t.car->boosting());
    EXPECT_FLOAT_EQ(t.car->maxspeed, 100.0f);
    // Read rather than worked out, because it depends on the step at which boost stopped. A second
    // of refill adds 5, capped at the capacity of 10; the tolerance of 0.1 is a little more than
    // one step's refill, 5/60.
    float low = t.car->boostReserve();
    t.car->input.boost = false;
    t.Run(1);
    EXPECT_NEAR(t.car->boostReserve(), std::min(10.0f, low + 5), 0.1f);
}

TEST(RaycastCar, BrakingStops) {
    Track t(TestCar());
    t.car->input.throttle = 1;
    t.Run(8);
    ASSERT_GT(t.car->SpeedKmh(), 60.0f);
    t.car->input.throttle = 0;
    t.car->input.brake = 1;
    t.Run(5);
    EXPECT_LT(t.car->SpeedKmh(), 1.0f);
    EXPECT_GT(t.car->ForwardSpeedKmh(), -1.0f) << "plain braking never backs up";
    // Asked to, the same brake backs up once stopped, no faster than reverse allows.
    t.car->input.brakeReverses = true;
    t.Run(6);
    EXPECT_LT(t.car->ForwardSpeedKmh(), -20.0f);
    EXPECT_GT(t.car->ForwardSpeedKmh(), -30.5f);
}

TEST(RaycastCar, SteeringTurnsTheWayAsked) {
    for (float steer : {1.0f, -1.0f}) {
        Track t(TestCar());
        t.car->input.throttle = 0.5f;
        t.car->input.steer = steer;
        t.Run(3);
        Vector3 fwd = t.chassis->pose().rotation * Vector3::forward();
        // Multiplying by steer lets one check serve both directions: +x for 1, -x for -1. A
        // component of 0.3 means the heading is at least 17 degrees off the starting line.
        EXPECT_GT(fwd.x * steer, 0.3f) << "steer " << steer;
        EXPECT_GT(t.chassis->pose().position.x * steer, 1.0f);
    }
}

TEST(RaycastCar, DetachedWheelsBecomeFreeBodies) {
    Track t(TestCar());
    t.car->input.throttle = 1;
    t.Run(4);
    float speed = t.chassis->velocity().z;
    ASSERT_GT(speed, 10.0f);
    size_t before = t.world.bodyCount();
    // Indices don't shift when a wheel goes: asking for 0 again yields null, and 1 to 3 still name
    // the others.
    Body* wheel = t.car->DetachWheel(0);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(t.car->DetachWheel(0), nullptr);
    EXPECT_EQ(t.world.bodyCount(), before + 1);
    EXPECT_EQ(wheel->kind(), BodyKind::Dynamic);
    EXPECT_FALSE(t.car->wheelAttached(0));
    EXPECT_EQ(t.car->attachedWheelCount(), 3u);
    EXPECT_NEAR(wheel->velocity().z, speed, 1.0f);  // it leaves at the speed it had
    for (size_t i = 1; i < 4; ++i) EXPECT_NE(t.car->DetachWheel(i), nullptr);
    t.car->input.throttle = 0;
    t.Run(4);
    // Without wheels the body slides on its belly and the wheel goes its own way.
    EXPECT_LT(t.chassis->pose().position.y, 0.3f);
    EXPECT_LT(t.chassis->velocity().magnitude(), speed * 0.5f);
    // Where wheel 0 would be now had it stayed on the chassis.
    Vector3 mount =
        t.chassis->pose().position + t.chassis->pose().rotation * Vector3{-0.8f, 0, 1.3f};
    EXPECT_GT((wheel->pose().position - mount).magnitude(), 1.0f);
}

TEST(RaycastCar, SameInputsGiveTheSamePoseBitForBit) {
    auto run = [] {
        Track t(TestCar());
        // Throttle is 0.4 for steps 0 to 89, 1 for 90 to 179, and so on in turn; boost is asked
        // for in steps 301 to 359.
        for (int i = 0; i < 600; ++i) {
            t.car->input.throttle = (i / 90) % 2 ? 1.0f : 0.4f;
            t.car->input.steer = std::sin(static_cast<float>(i) * 0.02f);
            t.car->input.boost = i > 300 && i < 360;
            t.car->Drive(kDt);
            t.world.Step(kDt);
        }
        return t.chassis->pose();
    };
    Pose a = run(), b = run();
    // Comparing bytes is stricter than == on floats: 0 and -0 would differ here.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(Pose)), 0);
}

TEST(VehicleTemplate, RefusesTemplatesThatCannotDrive) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"chassis": {"mass": 900}, "wheels": []})", "it has no wheels"},
        {R"({"chassis": {"mass": 0}, "wheels": [{"drive": true}]})", "mass must be above zero"},
        {R"({"chassis": {"mass": -5}, "wheels": [{"drive": true}]})", "mass must be above zero"},
        {R"({"wheels": [{"drive": false}]})", "no wheel is driven"},
        {R"({"wheels": [{"drive": true, "radius": 0}]})", "wheel 0 needs a radius above zero"},
        {R"({"mass": "heavy", "wheels": [{"drive": true}]})", "mass must be a number"},
        {R"({"chassis": {"size": [1, 2]}, "wheels": [{"drive": true}]})",
         "chassis.size must be three numbers"},
        {R"({"topSpeed": 1e300, "wheels": [{"drive": true}]})", "topSpeed must be a finite number"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"wheels": )", "not a JSON object"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a message left by an earlier refusal can't satisfy the
        // comparison below.
        std::string error;
        EXPECT_FALSE(VehicleTemplate::Parse(c.json, error).has_value()) << c.json;
        EXPECT_EQ(error, c.message) << c.json;
    }
    std::string error;
    // One driven wheel is enough to be accepted. Mass, size and radius may be absent, so the
    // refusals above come from bad values.
    EXPECT_TRUE(VehicleTemplate::Parse(R"({"wheels": [{"drive": true}]})", error).has_value());
}

TEST(VehicleTemplate, RefusedFileIsLoggedByName) {
    LogCapture log;
    std::string error;
    EXPECT_EQ(
        VehicleTemplate::LoadFile(std::string(WY_PHYSICS_TESTDATA) + "/NoWheels.json", &error),
        nullptr);
    EXPECT_EQ(error, "it has no wheels");
    EXPECT_TRUE(log.Contains("[Vehicle] Template \"NoWheels\" refused: it has no wheels"));
    EXPECT_EQ(VehicleTemplate::LoadFile(std::string(WY_PHYSICS_TESTDATA) + "/ZeroMass.json"),
              nullptr);
    EXPECT_TRUE(log.Contains("[Vehicle] Template \"ZeroMass\" refused: mass must be above zero"));
    EXPECT_EQ(VehicleTemplate::Load("No Such Vehicle"), nullptr);
    EXPECT_TRUE(log.Contains("[Vehicle] Template \"No Such Vehicle\" refused: file not found"));
}

TEST(VehicleTemplate, LoadParsesAFileOnceUntilItChanges) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto root =
        std::filesystem::temp_directory_path() / ("wy-templates-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Vehicles");
    const auto previousRoot = Resources::Root();
    Resources::SetRoot(root);
    // The temporary stream dies at the end of the statement, which flushes and closes the file
    // before the next Load.
    auto write = [&](const char* json) { std::ofstream(root / "Vehicles" / "Cart.json") << json; };
    write(R"({"mass": 700, "wheels": [{"drive": true}]})");
    auto first = VehicleTemplate::Load("Cart");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(VehicleTemplate::Load("Cart"), first) << "the parsed template is shared";
    // This text is two bytes longer than the first, so the file differs in size even if both
    // writes get the same time stamp. A float holds 950.5 exactly, so the equality check below
    // needs no tolerance.
    write(R"({"mass": 950.5, "wheels": [{"drive": true}]})");
    auto changed = VehicleTemplate::Load("Cart");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->mass, 950.5f) << "a changed file is read again";
    std::filesystem::remove(root / "Vehicles" / "Cart.json");
    EXPECT_EQ(VehicleTemplate::Load("Cart"), nullptr) << "a file that is gone is gone";
    // The root outlives this test, and ShippedVehiclesLoadAndDrive loads by name through it.
    Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(root);
}

TEST(VehicleTemplate, ShippedVehiclesLoadAndDrive) {
    for (const char* name : {"Pip", "Hauler", "Dart"}) {
        auto tpl = VehicleTemplate::Load(name);
        ASSERT_NE(tpl, nullptr) << name;
        EXPECT_EQ(tpl->name, name);
        EXPECT_FALSE(tpl->armour.empty()) << name;
        Track t(*tpl);
        t.car->input.throttle = 1;
        t.Run(40);
        // Six percent either way: a topSpeed of 100 would allow 94 to 106, reached within the 40
        // seconds.
        EXPECT_NEAR(t.car->SpeedKmh(), tpl->topSpeed, tpl->topSpeed * 0.06f) << name;
        EXPECT_GT((t.chassis->pose().rotation * Vector3::up()).y, 0.99f) << name;
    }
}

}  // namespace
}  // namespace wy
