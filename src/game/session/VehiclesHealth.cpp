/*
 * Keeps a vehicle's health and turns its loss into dents, effects, sounds and falling parts.
 * InitHealth sets the stock value and the current one from the catalogue; each collision then
 * enters through OnVehicleCollision, which dents the body if the armour is used up and passes the
 * scaled blow to Damage. Damage lowers the health, reports it to the GameManager and picks the
 * effects by the share of stock left. Health above stock is the shield, so the same number drives
 * both bars.
 */
#include "game/session/VehiclesHealth.h"

#include <cmath>
#include <string>

#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "game/session/GameManager.h"
#include "game/session/SessionServices.h"
#include "game/session/VehicleBridge.h"
#include "platform/Log.h"

namespace wy {

namespace {
const VehicleInfomation* Info(int n) {
    auto* g = GarvoData::Instances.get();
    if (!g || !g->vehiclesData || n < 0 || n >= g->VehicleCount()) return nullptr;
    return &g->vehiclesData->vehicle[n];
}
}  // namespace

void VehiclesHealth::OnEnable() {
    hpLevelChanged_ = GameDefault::onHpLevelChanged.Add(this, &VehiclesHealth::OnHpLevelChanged);
}

void VehiclesHealth::OnDisable() {
    hpLevelChanged_.Disconnect();
}

void VehiclesHealth::ShowArmour(int level) {
    for (auto& a : UpgradeVehicle)
        if (a) a->SetActive(false);
    // Levels count from 1 and the list from 0, so level 2 shows entry 1. Level 0, or one beyond
    // the list, leaves every set hidden.
    if (level >= 1 && level <= static_cast<int>(UpgradeVehicle.size()) && UpgradeVehicle[level - 1])
        UpgradeVehicle[level - 1]->SetActive(true);
}

void VehiclesHealth::InitHealth(int vehicle) {
    Id_ = vehicle;
    const auto* info = Info(vehicle);
    if (!info) Log::Warningf("[VehiclesHealth] vehicle {} is not in the catalogue", vehicle);
    defaulHealth_ = info ? info->health.At(0).number : 100.0f;
    listObj.clear();
    // This flag asks for one start at stock health without armour. It is cleared at the end, so
    // the next call goes by the bought level again.
    if (GameDefault::recoverHealth) {
        maxHealth = defaulHealth_;
        ShowArmour(0);
    } else {
        int level = GameDefault::GetLevelHpVehicle(vehicle);
        maxHealth = info ? info->health.At(level).number : defaulHealth_;
        ShowArmour(level);
        if (level >= 1 && level <= static_cast<int>(UpgradeVehicle.size()) &&
            UpgradeVehicle[level - 1]) {
            // The pieces are listed one by one so that CheckDefaultHealth can drop them separately
            // once the shield is gone.
            for (auto* c : UpgradeVehicle[level - 1]->transform().children())
                listObj.emplace_back(&c->gameObject());
        }
    }
    curentHealth_ = maxHealth;
    Report();
    GameDefault::recoverHealth = false;
}

void VehiclesHealth::Report() {
    if (auto* gm = GameManager::Instance.get()) {
        gm->OnHealthChanged(GetHealth());
        gm->OnShieldChanged(GetShield());
    }
}

// Capped at 1, with the excess left to GetShield: at stock 100 and current 150 this gives 1 and
// the shield 0.5.
float VehiclesHealth::GetHealth() const {
    if (defaulHealth_ <= 0) return 0;
    return std::min(curentHealth_ / defaulHealth_, 1.0f);
}

float VehiclesHealth::GetShield() const {
    if (defaulHealth_ <= 0 || curentHealth_ <= defaulHealth_) return 0;
    return (curentHealth_ - defaulHealth_) / defaulHealth_;
}

bool VehiclesHealth::CheckDefaultHealth() {
    // The armour falls only below stock, and only once, while the result is already true at
    // exactly stock. A vehicle without a shield therefore dents from its first blow.
    if (!isCheck_ && curentHealth_ < defaulHealth_) {
        isCheck_ = true;
        if (GameDefault::GetLevelHpVehicle(GameDefault::SelectVehicle()) > 0) {
            while (!listObj.empty()) {
                Ref<GameObject> piece = listObj.front();
                listObj.erase(listObj.begin());
                if (piece) VehicleBridge::DropPiece(*piece);
            }
        }
    }
    return curentHealth_ <= defaulHealth_;
}

void VehiclesHealth::OnVehicleCollision(Vector3 impulse, Vector3 point) {
    auto& v = gameObject();
    if (!VehicleBridge::DeformationReady(v)) {
        auto meshes = VehicleBridge::MeshParts(v);
        int level = GameDefault::GetLevelHpVehicle(GameDefault::SelectVehicle());
        if (level >= 1 && level <= static_cast<int>(UpgradeVehicle.size()) &&
            UpgradeVehicle[level - 1]) {
            Transform* armour = &UpgradeVehicle[level - 1]->transform();
            // The shown armour's direct children are kept out of the dent set, as they come off as
            // whole pieces.
            std::erase_if(meshes, [&](GameObject* m) { return m->transform().parent() == armour; });
        }
        VehicleBridge::SetupDeformation(v, meshes);
    }
    // The check runs before the damage, so the blow that breaks the shield does not dent. With
    // stock 100 and current 105, an impulse of 50000 costs 10 and leaves 95; the next blow drops
    // the armour and dents.
    if (CheckDefaultHealth()) VehicleBridge::Deform(v, point, impulse);
    Damage(impulse.magnitude() / 5000.0f);
}

void VehiclesHealth::Damage(float amount) {
    auto* gm = GameManager::Instance.get();
    if (!gm) return;
    // An impulse of 5000 costs one point, or ten while isCheckSaw is set.
    curentHealth_ -= gm->isCheckSaw ? amount * 10 : amount;
    if (curentHealth_ <= 0) {
        curentHealth_ = 0;
        VehicleBridge::DetachWheels(gameObject());
    }
    Report();
    double cur = curentHealth_, stock = defaulHealth_;
    // With stock 100, nothing shows at 75 or more. Only the band the health lands in acts, so a
    // fall from 80 to 40 plays the 50 sound and skips the 75 one. Below 1 there is smoke and the
    // largest fire but no sound.
    if (cur < 0.75 * stock) {
        if (particle && !particle->isPlaying()) particle->Play();
        auto sound = [&](bool& flag) {
            if (flag) return;
            flag = true;
            ++soundsPlayed_;
            SessionServices::Get().PlayBrockenCarClick();
        };
        if (cur < 0.01 * stock) {
            if (smoke) {
                smoke->gameObject().SetActive(true);
                smoke->Play();
            }
            if (fire) fire->maxParticles = 410;
        } else if (cur < 0.25 * stock) {
            if (fire) fire->maxParticles = 50;
            sound(isSound25);
        } else if (cur < 0.5 * stock) {
            if (fire) fire->maxParticles = 20;
            sound(isSound50);
        } else {
            if (fire) fire->maxParticles = 6;
            sound(isSound75);
        }
    }
}

void VehiclesHealth::DamageEnd() {
    VehicleBridge::BreakParts(gameObject());
}

void VehiclesHealth::OnHpLevelChanged(int n) {
    // The event covers every vehicle, so other numbers are ignored. Only the armour on show
    // changes here; current and maximum health stay as InitHealth set them.
    if (n != Id_) return;
    for (auto& a : UpgradeVehicle)
        if (a) a->SetActive(false);
    int level = GameDefault::GetLevelHpVehicle(n);
    if (level > 0) {
        Log::Info(std::to_string(level));
        if (level <= static_cast<int>(UpgradeVehicle.size()) && UpgradeVehicle[level - 1])
            UpgradeVehicle[level - 1]->SetActive(true);
    }
}

}  // namespace wy
