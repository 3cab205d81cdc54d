#pragma once
// Graphics quality: the level in force, its choice on the first start from the device's memory,
// the settings panel that steps it, and the scene components that follow it (decoration shown
// above a level, one of three light set-ups).

#include <string>
#include <string_view>
#include <vector>

#include "platform/Application.h"
#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"

namespace wy {

enum class Quality : int32_t { Unknown = -1, Low = 0, Medium = 1, High = 2, Ultra = 3 };
std::string_view Name(Quality q);

class QualityManager : public Component {
  public:
    static inline const char* kPrefsKey = "GraphicManager";

    static wy::Quality Quality() { return quality_; }
    // Applies a level: the host's preset, the stored value, the log line, the panel, the event.
    static void Quality(wy::Quality value);
    static int QualityInt();
    static inline Event<wy::Quality> OnQualityChanged;
    static inline LiveInstance<QualityManager> instance;
    static std::string TAG();

    // The first-start choice from the device (system and graphics memory), then applied.
    static void AutoCheckQuality();
    // The choice for given device figures, in megabytes.
    static wy::Quality ChooseQuality(RuntimePlatform platform, int systemMemory,
                                     int graphicsMemory);
    static void Next();
    static void Prev();

    Ref<Text> status;
    Ref<Button> next;
    Ref<Button> prev;
    Ref<Button> reset;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void RefreshPanel();

    // Back to the state before any start.
    static const ClassState classState;

  private:
    static inline wy::Quality quality_ = wy::Quality::Unknown;
    std::vector<Connection> clicks_;
};

// Shows its objects (and runs its action) only above a level.
class QualityListener : public Component {
  public:
    Quality onlyActiveThan = Quality::Low;
    std::vector<Ref<GameObject>> activeGameObjects;
    Event<> action;

    void Awake() override;
    void OnEnable() override;
    void Handle(Quality q);

  private:
    Connection qualityChanged_;
};

// Picks one of three directional-light set-ups for the level.
class QualityListenerForLight : public Component {
  public:
    Ref<GameObject> directionalLightSoft;
    Ref<GameObject> directionalLightHard;
    Ref<GameObject> directionalLightNone;

    void Awake() override;
    void OnEnable() override;
    void Handle(Quality q);

  private:
    Connection qualityChanged_;
};

}  // namespace wy
