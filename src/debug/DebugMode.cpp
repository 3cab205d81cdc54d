/*
 * Keeps two on/off switches in PlayerPrefs and announces their changes. Reading a switch refreshes
 * a static cache from the store; writing compares the new value with that cache, then updates it,
 * saves and raises the event. Counting taps on the live DebugMode object also drives the debug
 * switch, and DebugModeListenner splits its event into an on and an off event.
 */
#include "debug/DebugMode.h"

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

namespace wy {

Event<bool> DebugMode::OnChanged;
Event<bool> AdminMode::OnAdminModeChanged;

bool DebugMode::IsOn() {
    isOn = PlayerPrefs::GetInt(kPrefKey, 0) == 1;
    return isOn;
}

void DebugMode::IsOn(bool value) {
    if (value == isOn) return;
    isOn = value;
    PlayerPrefs::SetInt(kPrefKey, value ? 1 : 0);
    PlayerPrefs::Save();
    if (!value) Log::Info("Debug mode is OFF");
    OnChanged.Invoke(value);
}

int DebugMode::Count() {
    auto* live = instance_.get();
    return live ? live->count : 0;
}

void DebugMode::Count(int value) {
    auto* live = instance_.get();
    if (!live) return;
    live->count = value;
    if (value == 10) {
        IsOn(true);
    } else if (value > 10) {
        // Resetting at 11 means ten more taps are needed to reach 10 again.
        live->count = 0;
        IsOn(false);
    }
}

void DebugMode::Awake() {
    // An object whose claim fails is not kept across scenes, and the test in Start stops it from
    // announcing the state as well.
    if (!instance_.Claim(this)) return;
    DontDestroyOnLoad(&gameObject());
}

void DebugMode::Start() {
    if (instance_.get() != this) return;
    // Listeners of the first scene learn the stored state.
    OnChanged.Invoke(IsOn());
}

// Clears the cached flag but not the stored preference, which the next IsOn() reads back.
const ClassState DebugMode::classState([] { isOn = false; });

void DebugModeListenner::Awake() {
    changed_ = DebugMode::OnChanged.Add(this, &DebugModeListenner::OnDebugChanged);
}

void DebugModeListenner::OnDebugChanged(bool value) {
    if (value) {
        debugIsOn.Invoke();
    } else {
        debugIsOff.Invoke();
    }
}

bool AdminMode::IsOn() {
    isOn = PlayerPrefs::GetInt(kPrefKey, 0) == 1;
    return isOn;
}

void AdminMode::IsOn(bool value) {
    if (value == isOn) return;
    isOn = value;
    PlayerPrefs::SetInt(kPrefKey, value ? 1 : 0);
    PlayerPrefs::Save();
    OnAdminModeChanged.Invoke(value);
}

void AdminMode::Awake() {
    instance_.Replace(this);
}

const ClassState AdminMode::classState([] { isOn = false; });

}  // namespace wy
