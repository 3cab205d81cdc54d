// Vehicle templates from arbitrary bytes: parsing must refuse or accept, never crash, and an
// accepted template must survive a few steps of driving.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/physics/RaycastCar.h"
#include "platform/physics/VehicleTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto t = wy::VehicleTemplate::Parse(text, error);
    if (!t || t->wheels.size() > 8 || t->parts.size() > 16) return 0;
    wy::PhysicsWorld world;
    wy::BodyDesc ground;
    ground.shapes = {wy::ShapeDesc::Box({50, 0.5f, 50})};
    ground.pose.position = {0, -0.5f, 0};
    world.AddBody(ground);
    wy::Body* chassis = world.AddBody(wy::RaycastCar::ChassisDesc(*t, {{0, 2, 0}, {}}));
    wy::RaycastCar car(world, *chassis, *t);
    car.input.throttle = 1;
    car.input.boost = true;
    for (int i = 0; i < 5; ++i) {
        car.Drive(1.0f / 60.0f);
        world.Step(1.0f / 60.0f);
    }
    car.DetachWheel(0);
    return 0;
}
