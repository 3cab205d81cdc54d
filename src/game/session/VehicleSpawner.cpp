/*
 * Puts the selected catalogue vehicle into the level and makes it ready to take damage.
 * SpawnPlayer checks the selection, installs the top speed rule, spawns through VehicleBridge,
 * then builds the health component with its armour and effects if the vehicle has none. InitHealth
 * follows, and the collision hook comes last, so that a blow finds the health already filled in.
 * The last vehicle spawned is remembered for readers such as the speed display.
 */
#include "game/session/VehicleSpawner.h"

#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Log.h"
#include "platform/Rendering.h"

namespace wy {

// Gives 0 when there is no catalogue or the selection lies outside it, which the top speed rule
// and SpawnPlayer both take as leaving the speed unchanged.
float SelectedTopSpeed() {
    auto* g = GarvoData::Instances.get();
    int n = GameDefault::SelectVehicle();
    if (!g || n < 0 || n >= g->VehicleCount()) return 0;
    return g->vehiclesData->vehicle[n].maxSpeed.At(GameDefault::GetLevelSpeedVehicle(n)).number;
}

GameObject* VehicleSpawner::SpawnPlayer(GameObject& at) {
    return SpawnPlayer(at.transform().position(), at.transform().rotation());
}

GameObject* VehicleSpawner::SpawnPlayer(Vector3 position, Quaternion rotation) {
    int n = GameDefault::SelectVehicle();
    auto* g = GarvoData::Instances.get();
    if (!g || n < 0 || n >= g->VehicleCount()) {
        Log::Errorf("[VehicleSpawner] vehicle {} is not in the catalogue", n);
        return nullptr;
    }
    // Installed before the spawn, so that a controller enabled during it can already get the
    // bought speed.
    VehicleBridge::SetTopSpeedRule(SelectedTopSpeed);
    GameObject* v = VehicleBridge::SpawnPlayer(g->VehicleName(n), position, rotation);
    // A failed spawn returns before last_ is touched, so lastSpawned keeps its earlier answer.
    if (!v) return nullptr;
    last_ = v;
    if (float top = SelectedTopSpeed(); top > 0) VehicleBridge::SetTopSpeed(*v, top);
    auto* health = v->GetComponent<VehiclesHealth>();
    if (!health) {
        Engine::BuildScope scope;
        health = v->AddComponent<VehiclesHealth>();
        for (auto* a : VehicleBridge::Armour(*v)) health->UpgradeVehicle.emplace_back(a);
        auto fx = [&](const char* name, int max) {
            auto* g = GameObject::Create(name, &v->transform());
            g->transform().localPosition({0, 0.6f, 1.2f});
            auto* p = g->AddComponent<ParticleEffect>();
            p->maxParticles = max;
            return p;
        };
        // Sparks burst at the first heavy blow; fire grows as health drops (its count is the
        // size of the flames); smoke rises from a wreck.
        auto* sparks = fx("Sparks", 20);
        sparks->speed = 6;
        sparks->lifetime = 0.5f;
        sparks->size = 0.08f;
        sparks->startColor = {1, 0.95f, 0.6f, 1};
        sparks->endColor = {1, 0.5f, 0.1f, 0};
        // The particle limit starts at 0, and VehiclesHealth::Damage raises it to 6, 20, 50 and
        // finally 410 as health falls.
        auto* fire = fx("Fire", 0);
        fire->looping = true;
        fire->playOnAwake = true;
        fire->speed = 1.5f;
        fire->spread = 0.3f;
        fire->gravity = -0.4f;
        fire->lifetime = 0.8f;
        fire->size = 0.45f;
        fire->startColor = {1, 0.75f, 0.2f, 0.9f};
        fire->endColor = {0.9f, 0.15f, 0.05f, 0};
        auto* smoke = fx("Smoke", 200);
        smoke->looping = true;
        smoke->speed = 1.2f;
        smoke->spread = 0.35f;
        smoke->gravity = -0.2f;
        smoke->lifetime = 2.5f;
        smoke->size = 0.9f;
        smoke->startColor = {0.3f, 0.3f, 0.3f, 0.7f};
        smoke->endColor = {0.55f, 0.55f, 0.55f, 0};
        health->particle = sparks;
        health->fire = fire;
        health->smoke = smoke;
        // Stays inactive until Damage finds health below one hundredth of stock and switches it
        // on.
        health->smoke->gameObject().SetActive(false);
    }
    // Must come after the armour list is filled, because it picks the set to show from
    // UpgradeVehicle.
    health->InitHealth(n);
    Ref<VehiclesHealth> h(health);
    VehicleBridge::OnCollision(*v, [h](Vector3 impulse, Vector3 point) {
        if (h) h->OnVehicleCollision(impulse, point);
    });
    return v;
}

}  // namespace wy
