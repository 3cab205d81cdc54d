#pragma once
// The crusher at the end of every level: builds the selected crusher model, and when the vehicle
// drives in hands the view to the finish camera, lifts the vehicle, shows 21 coin bursts and
// breaks the vehicle's parts off.
#include <vector>

#include "platform/GameObject.h"

namespace wy {

class LevelCheckSawTrigger : public Component {
  public:
    Ref<GameObject> camera;
    Ref<GameObject> objStop;
    Ref<GameObject> spawnPos;
    Prefab endCoinsEff;

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Enter(GameObject& other);
    void Exit(GameObject& other);

    // The value every burst shows for the current selections and finish health.
    static int BurstValue();
    // The coin total the bursts are derived from.
    static int BurstTotal();

    GameObject* saw() const { return saw_.get(); }
    const std::vector<Ref<GameObject>>& listObj() const { return listObj_; }
    const std::vector<Ref<GameObject>>& listObjCoin() const { return listObjCoin_; }
    bool detachableParts() const { return detachableParts_; }
    int burstsShown() const { return burstsShown_; }
    int burstsCreated() const { return burstsCreated_; }

    // The coin burst used when a level gives none.
    static Prefab DefaultCoinBurst();

  private:
    Routine CoinSequence(Ref<GameObject> v);
    Routine ReturnBurst(Ref<GameObject> burst);
    Routine DropLater();

    Ref<GameObject> saw_;
    std::vector<Ref<GameObject>> listObj_;
    std::vector<Ref<GameObject>> listObjCoin_;
    bool detachableParts_ = false;
    int burstsShown_ = 0;
    int burstsCreated_ = 0;
};

}  // namespace wy
