#pragma once
// A floating coin burst: its "+n" label rises one unit a second, drifting from side to side.
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class CoinsEndAnim : public Component {
  public:
    Ref<GameObject> number;  // the label object, carries a Text
    float change = 0.1f;
    float timeChange = 1;

    void SetText(int n);
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    Vector3 startPos() const { return startPos_; }

  private:
    Vector3 startPos_;
};

}  // namespace wy
