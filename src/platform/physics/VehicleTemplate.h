#pragma once
// A vehicle template: the authored description of one vehicle, loaded from
// assets/Vehicles/<Name>.json. Positions are metres relative to the vehicle's centre of mass,
// x to the right, y up, z forward. A template that cannot drive is refused when it is loaded.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace wy {

struct VehicleWheelDesc {
    std::string name;
    Vector3 position;  // where the suspension is mounted
    float radius = 0.35f;
    float width = 0.25f;
    float mass = 20;  // of the free body it becomes when it comes off
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
};

struct VehicleSuspensionDesc {
    float restLength = 0.3f;
    float travel = 0.2f;         // how far it may compress, metres
    float stiffness = 30;        // per unit of chassis mass
    float compression = 2.4f;    // damping while compressing
    float relaxation = 3.0f;     // damping while extending
    float maxForce = 0;          // per wheel, newtons; 0: four times the wheel's share of weight
    float friction = 2.0f;       // tyre grip
    float rollInfluence = 0.1f;  // below 1 keeps the body from rolling over in turns
};

// A box on the body: a detachable part, an armour piece, or a deformable mesh.
struct VehicleBoxDesc {
    std::string name;
    Vector3 position;
    Vector3 size{1, 1, 1};
    float mass = 10;            // parts and armour pieces, once they come off
    std::string mesh = "cube";  // what it is drawn as (see MeshRenderer)
};

struct VehicleArmourDesc {
    std::string name;
    std::vector<VehicleBoxDesc> pieces;
};

struct VehicleTemplate {
    std::string name;
    Color paint{0.8f, 0.15f, 0.1f, 1};  // the body's colour
    Vector3 chassisSize{1.8f, 0.6f, 4.0f};
    Vector3 chassisCenter;  // of the body box, relative to the centre of mass
    float mass = 1200;
    float linearDrag = 0.05f;
    float angularDrag = 0.3f;
    std::vector<VehicleWheelDesc> wheels;
    VehicleSuspensionDesc suspension;
    float engineForce = 6000;    // newtons at the driven wheels, shared between them
    float reverseForce = 3000;   // newtons
    float reverseTopSpeed = 30;  // km/h
    float brakeForce = 9000;     // newtons, shared by every wheel
    float handbrakeForce = 12000;
    float rollingResistance = 150;      // newtons while coasting
    float maxSteerAngle = 32;           // degrees
    float highSpeedSteerFactor = 0.4f;  // share of the angle left at top speed
    float steerSpeed = 180;             // degrees per second
    float topSpeed = 120;               // km/h, the default top speed
    float boostCapacity = 100;
    float boostDrain = 25;   // reserve per second while boosting
    float boostRefill = 10;  // reserve per second while not
    float boostTopSpeedFactor = 1.5f;
    float boostForceFactor = 2.0f;
    std::vector<VehicleBoxDesc> parts;
    std::vector<VehicleArmourDesc> armour;  // one per health upgrade level
    std::vector<VehicleBoxDesc> meshes;     // deformable body panels
    float deformRadius = 0.6f;
    float deformPerImpulse = 0.00002f;  // metres of dent per unit of impulse
    float maxDeform = 0.25f;            // metres a vertex may move from where it was authored

    // Parses and checks a template; on refusal returns nothing and sets `error`.
    static std::optional<VehicleTemplate> Parse(std::string_view json, std::string& error,
                                                std::string_view fallbackName = {});
    // Loads Vehicles/<name>.json under the resources root (Resources::Root()). A refusal is
    // logged.
    static std::shared_ptr<const VehicleTemplate> Load(std::string_view name);
    static std::shared_ptr<const VehicleTemplate> LoadFile(const std::filesystem::path& path,
                                                           std::string* error = nullptr);
    // Why the template cannot drive, or empty when it can.
    std::string Validate() const;
};

}  // namespace wy
