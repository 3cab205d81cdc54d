#pragma once
// The vehicle package as components. A vehicle is spawned from its template either as the
// player's vehicle (tagged "Player", simulated, controllable, engine running) or as an inert
// preview (held still, no control, engine off). Its object tree:
//
//   <template name>          Rigidbody, VehicleController, MeshDeformer
//     Body                   BoxCollider (the chassis), MeshPart
//     Wheels / <wheel>       posed from the suspension every frame; DetachWheels frees them
//     Parts / <part>         BoxCollider, DetachablePart, MeshPart
//     Armour / Armour N      inactive; one per health upgrade level, pieces as children
//                            (BoxCollider, DetachablePart, MeshPart)
//     Meshes / <mesh>        MeshPart: deformable panels

#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/physics/Deformation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastCar.h"
#include "platform/physics/VehicleTemplate.h"

namespace wy {

// The preference key under which the menu records the vehicle picked for the next level.
inline constexpr const char* kSelectedVehicleKey = "CarPhysics.SelectedVehicle";

// A piece that can break off and fly on its own.
class DetachablePart : public Component {
  public:
    float mass = 10;
    bool detached() const { return detached_; }
    // Unparents the piece and gives it a body moving as it moved on the vehicle.
    Rigidbody* Detach();

  private:
    bool detached_ = false;
};

// A deformable mesh: the authored vertices and the dented ones, in the object's space. The
// authored mesh may be shared with other parts (every panel of one size is the same box); a
// part's first dent gives it vertices of its own, so a dent shows on its own mesh alone.
class MeshPart : public Component {
  public:
    void SetMesh(MeshData m) { SetMesh(std::make_shared<const MeshData>(std::move(m))); }
    void SetMesh(std::shared_ptr<const MeshData> m) {
        authored_ = m ? std::move(m) : std::make_shared<const MeshData>();
        dented_.clear();
        ownVertices_ = false;
    }
    // The vertices as they are now (dented or as authored), the triangles, the authored ones.
    const std::vector<Vector3>& vertices() const { return ownVertices_ ? dented_ : original(); }
    const std::vector<uint32_t>& indices() const { return Authored().indices; }
    const std::vector<Vector3>& original() const { return Authored().vertices; }
    // Dents at a world point along a world direction; returns how many vertices moved.
    int Dent(Vector3 worldPoint, Vector3 worldDirection, const DentParams& params);

  private:
    const MeshData& Authored() const;
    std::shared_ptr<const MeshData> authored_;
    std::vector<Vector3> dented_;
    bool ownVertices_ = false;  // dented_ holds the vertices
};

// Turns collisions into dents on a set of meshes, one collision at a time.
class MeshDeformer : public Component {
  public:
    DentParams params;  // radius and bound; depth comes from the impulse
    float depthPerImpulse = 2e-5f;

    bool IsSetUp() const { return setUp_; }
    void Setup(const std::vector<MeshPart*>& meshes);
    // Dents every mesh near the contact points, as deep as the impulse says (bounded).
    int Feed(const Collision& collision);
    // The same for one blow: a world point and the impulse on this vehicle.
    int Feed(Vector3 worldPoint, Vector3 impulse);
    const std::vector<Ref<MeshPart>>& meshes() const { return meshes_; }

  private:
    bool setUp_ = false;
    std::vector<Ref<MeshPart>> meshes_;
};

class VehicleController final : public Component {
  public:
    // Inputs, read every fixed step.
    float throttleInput = 0;  // -1 .. 1
    float brakeInput = 0;     // 0 .. 1
    float steerInput = 0;     // -1 (left) .. 1 (right)
    bool boostInput = false;
    bool handbrakeInput = false;
    bool brakeReverses = false;  // the brake input backs up once the vehicle has stopped

    float defaultTopSpeed = 0;  // km/h
    float maxspeed = 0;         // km/h, the top speed in force (raised while boosting)
    bool engineRunning = true;
    bool canControl = true;
    bool useDamage = true;  // collisions dent the body (the game's hook reads this)

    // Runs when a controller is enabled, after its template's values are in place: the place
    // for the game to set its own top speed.
    static Event<VehicleController*>& OnVehicleEnabled();
    static VehicleController* ActivePlayer();
    static void SetActivePlayer(VehicleController* vehicle);

    void Setup(std::shared_ptr<const VehicleTemplate> tpl);
    const VehicleTemplate* vehicleTemplate() const { return tpl_.get(); }

    // Makes this the player's vehicle: tagged "Player", simulated, the active player vehicle.
    void RegisterAsPlayer();
    void StartEngine() { engineRunning = true; }
    void KillEngine() { engineRunning = false; }
    void SetCanControl(bool value) { canControl = value; }

    // Dashboard speed, km/h; and signed speed along the vehicle's nose.
    float speed() const;
    float forwardSpeed() const;
    float boostReserve() const;
    bool boosting() const;

    Rigidbody* rigidbody() const { return rb_.get(); }
    RaycastCar* car() const { return car_.get(); }
    MeshDeformer* deformer() const { return deformer_.get(); }
    std::vector<Ref<GameObject>> wheels;
    std::vector<Ref<DetachablePart>> detachableParts;
    std::vector<Ref<GameObject>> armour;  // entry k - 1 is shown at health level k
    std::vector<Ref<MeshPart>> meshParts;

    // Puts the vehicle at a pose; with stopMotion its velocity and spin are cleared too.
    void Teleport(Vector3 position, Quaternion rotation, bool stopMotion = true);

    // Frees every wheel still on; each becomes a body of its own.
    void DetachWheels();
    bool DetachWheel(size_t index);
    size_t wheelCount() const { return wheels.size(); }
    size_t attachedWheelCount() const;
    // Breaks off every registered part still present and clears its slot; returns how many.
    int DetachParts();
    int attachedPartCount() const;

    // Each collision of the vehicle, with its impulse.
    Event<const Collision&> collided;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnCollisionEnter(const Collision& c) override;

  private:
    bool EnsureCar();
    std::shared_ptr<const VehicleTemplate> tpl_;
    Ref<Rigidbody> rb_;
    Ref<MeshDeformer> deformer_;
    std::unique_ptr<RaycastCar> car_;
    Body* carBody_ = nullptr;
    std::vector<bool> wheelOff_;  // survives the car being rebuilt (disable, kinematic phases)
    // Each wheel's pose as LateUpdate last worked it out, and its transform's change stamp
    // once LateUpdate put it there.
    static constexpr uint64_t kNoStamp = ~uint64_t{0};
    struct PosedWheel {
        Pose pose;
        uint64_t stamp = kNoStamp;
    };
    std::vector<PosedWheel> wheelPosed_;
    float reserve_ = -1;  // boost reserve carried over a rebuild; < 0: full
};

enum class VehicleSpawnMode { Player, Preview };

// The template as a recipe for Instantiate (spawned inert, like a preview).
Prefab VehiclePrefab(std::shared_ptr<const VehicleTemplate> tpl);

// Spawns a vehicle at a pose; null when there is no template.
VehicleController* SpawnVehicle(const std::shared_ptr<const VehicleTemplate>& tpl, Vector3 position,
                                Quaternion rotation, VehicleSpawnMode mode,
                                Transform* parent = nullptr);

// The on-screen dashboard's data source.
class VehicleDashboard : public Component {
  public:
    Ref<VehicleController> vehicle;  // the active player vehicle when unset
    int displayType = 0;             // 0 full … 3 off
    void SetDisplayType(int type) { displayType = type; }
    VehicleController* target() const;
    float KMH() const;
};

}  // namespace wy
