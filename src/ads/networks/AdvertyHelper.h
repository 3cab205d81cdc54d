#pragma once
// The in-game (3D surface) advertising. No in-game ad client is started: the helper keeps the
// player's switch for hiding in-game ads and waits for the game to be ready, and every ad
// surface removes itself as soon as it is enabled.

#include <optional>
#include <string>

#include "platform/Event.h"
#include "platform/GameObject.h"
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
    void OnDestroy() override;

    static Routine DOInit();
    static void UpdateCamera(Camera*) {}

    static void ResetClassState();

  private:
    void OnToggle(bool value);
    static inline Ref<AdvertyHelper> instance_;
    static inline std::optional<EventToken> stateToken_;
};

class AdvertyGO : public Component {
  public:
    bool destroyIfDontUse = true;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    void OnHideAdInGameChanged(bool value);
};

}  // namespace wy
