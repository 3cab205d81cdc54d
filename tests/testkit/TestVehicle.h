#pragma once
// A small four-wheeled car for tests of the vehicle package and of what is drawn of it: front
// wheels steer, all four drive; a bonnet that comes off, one armour set and one body panel.
// Header only, so that only the tests that spawn vehicles link the physics.

#include <memory>
#include <string>

#include "platform/physics/VehicleTemplate.h"

namespace wy::test {

inline std::shared_ptr<const VehicleTemplate> TestVehicleTemplate(
    float topSpeed = 100, Color paint = VehicleTemplate{}.paint) {
    VehicleTemplate t;
    t.name = "Tester";
    t.chassisSize = {1.8f, 0.5f, 4.0f};
    t.chassisCenter = {0, 0.25f, 0};
    t.mass = 1200;
    t.topSpeed = topSpeed;
    t.engineForce = 7000;
    t.paint = paint;
    for (float z : {1.3f, -1.3f})
        for (float x : {-0.8f, 0.8f}) {
            VehicleWheelDesc w;
            w.name = std::string(z > 0 ? "F" : "R") + (x < 0 ? "L" : "R");
            w.position = {x, -0.05f, z};
            w.steer = z > 0;
            w.drive = true;
            t.wheels.push_back(w);
        }
    t.parts.push_back({"Bonnet", {0, 0.6f, 1.2f}, {1.4f, 0.06f, 0.9f}, 12});
    t.armour.push_back({"Armour 1", {{"Plate", {0, 0.25f, 2.1f}, {1.6f, 0.4f, 0.1f}, 20}}});
    t.meshes.push_back({"Panel", {0, 0.25f, 0}, {1.8f, 0.5f, 4.0f}});
    return std::make_shared<const VehicleTemplate>(t);
}

}  // namespace wy::test
