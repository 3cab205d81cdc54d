#pragma once
// Test switches and buttons of the debug panel: each drives one test hook of the ad manager by
// name. AdsManagerInvoke lets a scene button call a manager operation by name.

#include <string>

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class AdsManagerUI : public Component {
  public:
    Ref<Toggle> toggle;
    Ref<Button> button;
    std::string eventName;

    void Awake() override;
    void OnEnable() override;

    // The state a switch bound to the hook shows; false for hooks without a state.
    static bool HookState(const std::string& eventName);

  private:
    void OnToggle(bool isOn);
    void OnClick();
    Connection toggled_, clicked_;
};

class AdsManagerInvoke : public Component {
  public:
    void InvokeAction(const std::string& action);
};

}  // namespace wy
