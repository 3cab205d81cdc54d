#pragma once
// A vehicle's health: collisions cost health, damage shows through effects and one sound per
// band, bought armour falls off once used up, the wheels come off at zero and every part in the
// crusher. Health above stock counts as a shield.
#include <vector>

#include "platform/Rendering.h"
#include "platform/GameObject.h"

namespace wy {

class VehiclesHealth : public Component {
  public:
    float maxHealth = 100;
    Ref<ParticleEffect> particle;
    Ref<ParticleEffect> fire;
    Ref<ParticleEffect> smoke;
    std::vector<Ref<GameObject>> UpgradeVehicle;  // armour, entry k - 1 shown at level k

    void InitHealth(int vehicle);
    void Damage(float amount);
    bool CheckDefaultHealth();
    void DamageEnd();
    float GetHealth() const;
    float GetShield() const;
    void OnHpLevelChanged(int n);
    // The collision hook: dents (once at or below stock) and damage by impulse.
    void OnVehicleCollision(Vector3 impulse, Vector3 point);

    void OnEnable() override;
    void OnDisable() override;

    int Id() const { return Id_; }
    float curentHealth() const { return curentHealth_; }
    float defaulHealth() const { return defaulHealth_; }
    bool isCheck() const { return isCheck_; }
    size_t listObjCount() const { return listObj.size(); }
    int soundsPlayed() const { return soundsPlayed_; }

  private:
    void ShowArmour(int level);
    void Report();

    int Id_ = 0;
    float curentHealth_ = 100;
    float defaulHealth_ = 100;
    bool isSound75 = false, isSound50 = false, isSound25 = false;
    bool isCheck_ = false;
    Connection hpLevelChanged_;
    int soundsPlayed_ = 0;
    std::vector<Ref<GameObject>> listObj;
};

}  // namespace wy
