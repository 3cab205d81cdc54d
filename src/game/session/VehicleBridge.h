#pragma once
// Everything the session asks of the car-physics package, in one place: spawning the player's
// vehicle from its template, its speed and top speed, the driver's inputs, putting it somewhere,
// the trigger volume the level's triggers see, and its damage system (wheels, parts, dents).
#include <functional>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace wy {

struct VehicleInput {
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1, also reverse when stopped
    float steer = 0;     // -1 left .. 1 right
    bool boost = false;
    bool handbrake = false;
};

// What the driver reads off the dashboard, taken in one look.
struct VehicleReading {
    float speedKmh = 0;
    float topSpeedKmh = 0;
    float boostReserve = 0;
};

class VehicleBridge {
  public:
    // Spawns the template "Vehicles/<name>" as the player's vehicle (tag "Player", controllable,
    // engine running). Null, with a log line, when the template is missing or cannot drive.
    static GameObject* SpawnPlayer(const std::string& templateName, Vector3 position,
                                   Quaternion rotation);
    static bool IsVehicle(const GameObject& v);
    static float SpeedKmh(const GameObject& v);
    static float TopSpeed(const GameObject& v);
    // Sets the default and current top speed in km/h.
    static void SetTopSpeed(GameObject& v, float kmh);
    // From now on every vehicle, as its controller is enabled, gets the top speed `rule` gives
    // (ignored when it gives 0 or less). Installed once; later calls replace the rule.
    static void SetTopSpeedRule(std::function<float()> rule);
    static void SetInput(GameObject& v, const VehicleInput& in);
    // SpeedKmh, TopSpeed and the boost's reserve together (all 0 for something that is no vehicle).
    static VehicleReading Read(const GameObject& v);
    // Moves it, with its motion stopped, so a put-back does not keep the fall's speed.
    static void Teleport(GameObject& v, Vector3 position, Quaternion rotation);
    // Holds it still and lets the session move it (the crusher lift), or gives it back.
    static void SetKinematic(GameObject& v, bool kinematic);
    // The box-shaped trigger volume that the level's triggers register.
    static void AddTriggerBox(GameObject& v);
    static int WheelCount(const GameObject& v);
    static int AttachedWheelCount(const GameObject& v);
    static void DetachWheels(GameObject& v);
    // Breaks off every detachable part still on; returns how many came off.
    static int BreakParts(GameObject& v);
    static int AttachedPartCount(const GameObject& v);
    // The mesh pieces that can dent, inactive ones included.
    static std::vector<GameObject*> MeshParts(GameObject& v);
    static bool DeformationReady(const GameObject& v);
    static void SetupDeformation(GameObject& v, const std::vector<GameObject*>& meshes);
    static void Deform(GameObject& v, Vector3 point, Vector3 impulse);
    // The template's armour sets, one object per health upgrade level, each holding its pieces
    // as direct children; all hidden until the health set-up shows one.
    static std::vector<GameObject*> Armour(GameObject& v);
    // Gives a loose piece its own body and lets it go.
    static void DropPiece(GameObject& piece);
    // Collision reports of the vehicle body: impulse vector and contact point.
    using CollisionHook = std::function<void(Vector3 impulse, Vector3 point)>;
    static void OnCollision(GameObject& v, CollisionHook hook);
    // The driving camera that follows the player's vehicle.
    static void AddFollowCamera(GameObject& camera);
};

}  // namespace wy
