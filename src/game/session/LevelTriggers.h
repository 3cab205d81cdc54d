#pragma once
// The level's trigger volumes: checkpoints record the put-back point, fail zones put the
// vehicle back after a second, the finish records progress and completes the level.
#include "platform/GameObject.h"

namespace wy {

class CheckPoint : public Component {
  public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Enter(GameObject& other);
    void Exit(GameObject& other);
};

class LevelFailTrigger : public Component {
  public:
    void OnTriggerEnter(Collider& other) override;
    void Enter(GameObject& other);

  private:
    Routine PutBack();
};

class LevelEndTrigger : public Component {
  public:
    Ref<GameObject> confetties;
    bool isComplete = false;
    void OnTriggerEnter(Collider& other) override;
    void Enter(GameObject& other);

  private:
    Routine CompleteLater();
};

}  // namespace wy
