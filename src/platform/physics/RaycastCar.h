#pragma once
// The driving model over Bullet's ray-cast vehicle: one chassis body, wheels as suspension rays,
// engine, brakes, steering, a top-speed limiter and a boost with a reserve. Drive() applies the
// inputs once per fixed step, before the world steps.

#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/VehicleTemplate.h"

class btRaycastVehicle;

namespace wy {

struct DriveInput {
    float throttle = 0;  // -1 (reverse) .. 1
    float brake = 0;     // 0 .. 1
    float steer = 0;     // -1 (left) .. 1 (right)
    bool boost = false;
    bool handbrake = false;
    bool brakeReverses = false;  // braking while stopped backs the vehicle up
};

class RaycastCar {
  public:
    // Boost runs only while at least this much is in reserve.
    static constexpr float kMinBoostReserve = 5;

    RaycastCar(PhysicsWorld& world, Body& chassis, const VehicleTemplate& tpl);
    ~RaycastCar();
    RaycastCar(const RaycastCar&) = delete;
    RaycastCar& operator=(const RaycastCar&) = delete;

    // The chassis body a template asks for, at a pose.
    static BodyDesc ChassisDesc(const VehicleTemplate& tpl, const Pose& pose);

    // Applies the inputs for one fixed step of dt seconds.
    void Drive(float dt);

    DriveInput input;
    bool engineRunning = true;
    bool controllable = true;
    float defaultTopSpeed = 0;  // km/h
    float maxspeed = 0;         // km/h, the limit in force this step

    // Signed speed along the chassis' forward axis, km/h.
    float ForwardSpeedKmh() const;
    // What the dashboard shows: speed in the chassis plane, km/h, whatever the direction.
    float SpeedKmh() const;
    float boostReserve() const { return boostReserve_; }
    void boostReserve(float v);
    bool boosting() const { return boosting_; }
    float steerAngle() const { return steerAngle_; }

    size_t wheelCount() const { return wheels_.size(); }
    bool wheelAttached(size_t i) const { return i < wheels_.size() && wheels_[i].btIndex >= 0; }
    bool wheelGrounded(size_t i) const;
    // World pose of a wheel (its last pose once detached).
    Pose WheelPose(size_t i) const;
    // True when no physics step and no move of the chassis came since the last call, so every
    // attached wheel's pose is what WheelPose gave then (false on the first call).
    bool WheelPosesUnchangedSinceLastAsked();
    // Takes a wheel off the suspension; `pose` and `velocity` say where it was and how it moved.
    bool RemoveWheel(size_t i, Pose& pose, Vector3& velocity);
    // Takes a wheel off and gives it a free body of its own (null when already off).
    Body* DetachWheel(size_t i);
    size_t attachedWheelCount() const;

    Body& chassis() const { return *chassis_; }
    const VehicleTemplate& vehicleTemplate() const { return tpl_; }
    bool alive() const { return vehicle_ != nullptr; }

  private:
    friend class PhysicsWorld;
    void WorldGone();
    struct Wheel {
        VehicleWheelDesc desc;
        int btIndex = -1;
        Pose lastPose;
    };

    PhysicsWorld* world_;
    Body* chassis_;
    VehicleTemplate tpl_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    btRaycastVehicle* vehicle_ = nullptr;
    std::vector<Wheel> wheels_;
    float boostReserve_ = 0;
    bool boosting_ = false;
    float steerAngle_ = 0;  // degrees
};

}  // namespace wy
