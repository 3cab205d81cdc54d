#pragma once
// The level object's controller: its start, checkpoints and finish in driving order, and the
// point the vehicle goes back to after a fall.
#include <vector>

#include "platform/GameObject.h"
#include "platform/LiveInstance.h"

namespace wy {

class LevelControler : public Component {
  public:
    static inline LiveInstance<LevelControler> Instance;

    Ref<GameObject> startPoint;
    Ref<GameObject> finishPoint;
    Ref<GameObject> checkPoint;  // parent of the checkpoints, in driving order; may be absent
    Ref<GameObject> player;
    std::vector<Ref<GameObject>> listCheck;
    Vector3 thisPos;
    int numberPos = 0;

    void Awake() override;

    void SetPos(Vector3 pos);
    void CheckPointOut(Vector3 pos);

    // Position of listCheck[i]; false (and no write) outside the list or for a gone point.
    bool PointAt(int i, Vector3& out) const;
    int PointCount() const { return static_cast<int>(listCheck.size()); }
};

}  // namespace wy
