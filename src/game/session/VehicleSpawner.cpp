#include "game/session/VehicleSpawner.h"

#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "platform/Rendering.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Log.h"

namespace wy {

float SelectedTopSpeed() {
    auto* g = GarvoData::Instances;
    int n = GameDefault::SelectVehicle();
    if (!g || n < 0 || n >= g->VehicleCount()) return 0;
    return g->vehiclesData->vehicle[n].maxSpeed.At(GameDefault::GetLevelSpeedVehicle(n)).number;
}

GameObject* VehicleSpawner::SpawnPlayer(GameObject& at) {
    return SpawnPlayer(at.transform().position(), at.transform().rotation());
}

GameObject* VehicleSpawner::SpawnPlayer(Vector3 position, Quaternion rotation) {
    int n = GameDefault::SelectVehicle();
    auto* g = GarvoData::Instances;
    if (!g || n < 0 || n >= g->VehicleCount()) {
        Log::Errorf("[VehicleSpawner] vehicle {} is not in the catalogue", n);
        return nullptr;
    }
    VehicleBridge::SetTopSpeedRule(SelectedTopSpeed);
    GameObject* v = VehicleBridge::SpawnPlayer(g->VehicleName(n), position, rotation);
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
        health->particle = fx("Sparks", 20);
        health->fire = fx("Fire", 0);
        health->smoke = fx("Smoke", 200);
        health->smoke->gameObject().SetActive(false);
    }
    health->InitHealth(n);
    Ref<VehiclesHealth> h(health);
    VehicleBridge::OnCollision(*v, [h](Vector3 impulse, Vector3 point) {
        if (h) h->OnVehicleCollision(impulse, point);
    });
    return v;
}

}  // namespace wy
