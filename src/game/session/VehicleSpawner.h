#pragma once
// Spawns the selected vehicle as the player's and sets up its health.
#include "platform/GameObject.h"

namespace wy {

class VehicleSpawner : public Component {
  public:
    GameObject* SpawnPlayer(GameObject& at);
    GameObject* SpawnPlayer(Vector3 position, Quaternion rotation);
    GameObject* lastSpawned() const { return last_.get(); }

  private:
    Ref<GameObject> last_;
};

// The top speed of the selected vehicle at its bought speed level, in km/h.
float SelectedTopSpeed();

}  // namespace wy
