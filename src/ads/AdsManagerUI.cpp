/*
 * Binds a toggle or a button to one hook of the ad manager, chosen by eventName. Awake finds the
 * controls and connects their events, OnEnable copies the hook's current state into the toggle,
 * and user input goes back through TriggerEvent, a click as true.
 */
#include "ads/AdsManagerUI.h"

#include "ads/AdsManager.h"

namespace wy {

void AdsManagerUI::Awake() {
    if (!toggle) toggle = GetComponent<Toggle>();
    if (!button) button = GetComponent<Button>();
    if (toggle) toggled_ = toggle->onValueChanged.Add(this, &AdsManagerUI::OnToggle);
    if (button) clicked_ = button->onClick.Add(this, &AdsManagerUI::OnClick);
}

void AdsManagerUI::OnEnable() {
    if (!toggle || !AdsManager::GameConfig() || !AdsManager::UserData()) return;
    // Set without notifying, so that showing the state does not fire OnToggle and trigger the
    // hook.
    toggle->SetIsOnWithoutNotify(HookState(eventName));
}

bool AdsManagerUI::HookState(const std::string& name) {
    if (name == AdsManager::TestForceBackupName) return AdsManager::TestForceBackup;
    if (name == AdsManager::AdUseTestIdName) {
        auto* s = AdsSettings::Instance();
        return s && s->useAdmobTestAdUnitId;
    }
    // From here on the configuration must exist; OnEnable tests it before calling.
    auto c = AdsManager::GameConfig();
    if (name == AdsManager::AdUseBackupName) return c->adUseBackup;
    if (name == AdsManager::AdUseBackupBannerInterName) return c->adUseBackupBannerInter;
    if (name == AdsManager::AdUseBackupRewardInterName) return c->adUseBackupRewardInter;
    return false;
}

void AdsManagerUI::OnToggle(bool isOn) {
    AdsManager::TriggerEvent(eventName, isOn);
}

void AdsManagerUI::OnClick() {
    AdsManager::TriggerEvent(eventName, true);
}

void AdsManagerInvoke::InvokeAction(const std::string& action) {
    if (!action.empty()) AdsManager::InvokeAction(action);
}

}  // namespace wy
