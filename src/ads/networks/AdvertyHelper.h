#pragma once
// The in-game (3D surface) advertising. No in-game ad client is started: the helper keeps the
// player's switch for hiding in-game ads and waits for the game to be ready, and every ad
// surface removes itself as soon as it is enabled.

#include <string>

#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"

namespace wy {

class AdvertyHelper : public Component {
  public:
    bool autoInit = false;
    std::string androidKey;
    std::string iphoneKey;
    bool isLazyLoadAllowed = true;
    Ref<Toggle> hideAdInGameToggle;

    static inline bool IsHideAdInGame = false;
    static Event<bool> OnHideAdInGameChanged;
    static inline std::string apiKey = "YOUR_KEY";
    static inline std::string TAG = "[ADVERTY] ";
    static inline Ref<Camera> gameCamera;
    static inline bool IsInit = false;

    static AdvertyHelper* instance();

    void Awake() override;
    void Start() override;

    static Routine DOInit();
    static void UpdateCamera(Camera*) {}

    static const ClassState classState;

  private:
    void OnToggle(bool value);
    static inline LiveInstance<AdvertyHelper> instance_;
    Connection toggled_;
    Connection stateChanged_;
};

class AdvertyGO : public Component {
  public:
    bool destroyIfDontUse = true;

    void Awake() override;
    void OnEnable() override;

  private:
    void OnHideAdInGameChanged(bool value);
    Connection hideChanged_;
};

}  // namespace wy
