/*
 * Holds one static quality level and carries each change to the host settings, the stored
 * preference, the panel and the listeners. The panel's Awake applies the stored level or chooses
 * one from the device's memory, and the buttons then step it; all of these go through the one
 * setter, which ignores a level already in force. Listeners subscribe in Awake and read the
 * current level in OnEnable, so they also pick up a level set before they existed.
 */
#include "quality/Quality.h"

#include <algorithm>
#include <exception>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/QualitySettings.h"

namespace wy {

namespace {
// The level's name as the settings screen shows it ("LOW" in English), from the string tables.
std::string TextKey(Quality q) {
    // Low gives "quality.low"; before any level is set the key is "quality.unknown".
    std::string s(Name(q));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return "quality." + s;
}

// The three figures both log lines carry.
std::string HostFigures() {
    return "DPIFactor: " + Format::Float(QualitySettings::resolutionScalingFixedDPIFactor()) +
           " antiAliasing " + Format::Int(QualitySettings::antiAliasing()) +
           " getQualityLevel: " + Format::Int(QualitySettings::GetQualityLevel());
}

void SetInteractable(const Ref<Button>& b, bool on) {
    if (auto* p = b.get()) p->interactable = on;
}
}  // namespace

std::string_view Name(Quality q) {
    switch (q) {
        case Quality::Low:
            return "Low";
        case Quality::Medium:
            return "Medium";
        case Quality::High:
            return "High";
        case Quality::Ultra:
            return "Ultra";
        default:
            return "Unknown";
    }
}

int QualityManager::QualityInt() {
    // Unknown is -1 and reads as 0 here, so the stored and displayed index stays within 0 to 3.
    return std::clamp(static_cast<int>(quality_), 0, 3);
}

std::string QualityManager::TAG() {
    return instance ? "[QualityManager] " : "";
}

void QualityManager::Quality(wy::Quality value) {
    if (value == quality_) return;
    // Assigned before the steps below because QualityInt() and RefreshPanel() read it. If a step
    // throws, the rest are skipped and logged, and the new level stays in force.
    quality_ = value;
    try {
        QualitySettings::SetQualityLevel(static_cast<int>(value), true);
        PlayerPrefs::SetInt(kPrefsKey, QualityInt());
        // Saved before the panel and the handlers run, so an exception from them does not lose the
        // choice.
        PlayerPrefs::Save();
        Log::Info(TAG() + "OnQualityChanged --> " + HostFigures());
        if (instance) instance->RefreshPanel();
        OnQualityChanged.Invoke(value);
    } catch (const std::exception& e) {
        Log::Error(TAG() + "OnQualityChanged: " + e.what());
    }
}

wy::Quality QualityManager::ChooseQuality(RuntimePlatform platform, int sys, int gfx) {
    if (platform == RuntimePlatform::Android) {
        // Both figures must reach a row and the first matching row wins. Exactly 6144 MB of system
        // memory with 1024 MB of graphics memory misses this strict test and gives High; 8192 MB
        // with 256 MB gives Medium.
        if (sys > 6144 && gfx >= 1024) return wy::Quality::Ultra;
        if (sys >= 4096 && gfx >= 512) return wy::Quality::High;
        if (sys >= 2048 && gfx >= 256) return wy::Quality::Medium;
        return wy::Quality::Low;
    }
    // Other platforms need less system memory for the same level: 4096 MB with 1024 MB is Ultra
    // here but High on Android.
    if (sys >= 4096 && gfx >= 1024) return wy::Quality::Ultra;
    if (sys >= 2048 && gfx >= 512) return wy::Quality::High;
    if (sys >= 1024 && gfx >= 256) return wy::Quality::Medium;
    return wy::Quality::Low;
}

void QualityManager::AutoCheckQuality() {
    Log::Info(TAG() + "AutoCheckQuality --> " + HostFigures());
    // The choice is stored like a player's own, so the reset button overwrites the saved level.
    Quality(ChooseQuality(SystemInfo::platform(), SystemInfo::systemMemorySize(),
                          SystemInfo::graphicsMemorySize()));
}

void QualityManager::Next() {
    int level = static_cast<int>(quality_) + 1;
    auto* self = instance.get();
    // From High (2) the step gives 3, so Ultra is applied and the button goes dark. From Ultra it
    // gives 4, is cut back to 3, and the setter returns early; the buttons are therefore set here
    // and not left to its panel refresh. Without a live panel the level still changes.
    if (level >= 3) {
        level = 3;
        if (self) SetInteractable(self->next, false);
    } else if (self) {
        SetInteractable(self->next, true);
    }
    if (self) SetInteractable(self->prev, true);
    Quality(static_cast<wy::Quality>(level));
}

void QualityManager::Prev() {
    int level = static_cast<int>(quality_) - 1;
    auto* self = instance.get();
    // From Medium (1) this reaches 0 and disables the button; from Unknown (-1) it gives -2, which
    // is cut to Low.
    if (level <= 0) {
        level = 0;
        if (self) SetInteractable(self->prev, false);
    } else if (self) {
        SetInteractable(self->prev, true);
    }
    if (self) SetInteractable(self->next, true);
    Quality(static_cast<wy::Quality>(level));
}

void QualityManager::Awake() {
    // Installed before a level is applied, so that the setter's log prefix and panel refresh find
    // this instance.
    instance.Replace(this);
    int stored = PlayerPrefs::GetInt(kPrefsKey, -1);
    // The default of -1 means nothing was stored. A stored 7 is clamped to 3, Ultra.
    if (stored < 0)
        AutoCheckQuality();
    else
        Quality(static_cast<wy::Quality>(std::clamp(stored, 0, 3)));
}

void QualityManager::OnEnable() {
    // Needed when Awake's level was already in force: the setter then returns without painting the
    // panel.
    RefreshPanel();
}

void QualityManager::Start() {
    auto bind = [&](const Ref<Button>& b, std::function<void()> fn) {
        if (auto* p = b.get()) clicks_.push_back(p->onClick.Add(std::move(fn)));
    };
    // The handlers capture nothing, since the steps are static and look up the live panel
    // themselves.
    bind(next, [] { Next(); });
    bind(prev, [] { Prev(); });
    bind(reset, [] { AutoCheckQuality(); });
}

void QualityManager::RefreshPanel() {
    if (auto* s = status.get()) s->SetKey(TextKey(quality_));
    SetInteractable(prev, QualityInt() > 0);
    SetInteractable(next, QualityInt() < 3);
}

const ClassState QualityManager::classState([] {
    // Written directly, because the setter would also save the preference and raise the event.
    quality_ = wy::Quality::Unknown;
    QualitySettings::SetQualityLevel(2);
});

// ---- listeners ----------------------------------------------------------------------------

void QualityListener::Awake() {
    qualityChanged_ = QualityManager::OnQualityChanged.Add(this, &QualityListener::Handle);
}

void QualityListener::OnEnable() {
    Handle(QualityManager::Quality());
}

void QualityListener::Handle(Quality q) {
    // The comparison is strict: with the default threshold Low, the objects are hidden at Low and
    // shown from Medium up. Unknown is below every level and hides them.
    bool above = static_cast<int>(onlyActiveThan) < static_cast<int>(q);
    for (auto& obj : activeGameObjects) {
        // Caught per object, so one that fails does not keep the rest from switching.
        try {
            if (auto* g = obj.get()) g->SetActive(above);
        } catch (const std::exception& e) {
            Log::Error(std::string("[QualityListener] ") + e.what());
        }
    }
    // Runs on every call above the threshold, including each enabling, and not only when the level
    // crosses it.
    if (above) action.Invoke();
}

void QualityListenerForLight::Awake() {
    qualityChanged_ = QualityManager::OnQualityChanged.Add(this, &QualityListenerForLight::Handle);
}

void QualityListenerForLight::OnEnable() {
    Handle(QualityManager::Quality());
}

void QualityListenerForLight::Handle(Quality q) {
    try {
        // The three conditions exclude each other: Ultra takes the soft light, High the hard one,
        // and all other levels, Unknown included, the third.
        if (auto* g = directionalLightSoft.get()) g->SetActive(q == Quality::Ultra);
        if (auto* g = directionalLightHard.get()) g->SetActive(q == Quality::High);
        if (auto* g = directionalLightNone.get())
            g->SetActive(q != Quality::Ultra && q != Quality::High);
    } catch (const std::exception& e) {
        Log::Error(std::string("[QualityListenerForLight] ") + e.what());
    }
}

}  // namespace wy
