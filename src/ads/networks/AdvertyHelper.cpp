/*
 * Keeps one live helper that copies the player's hide toggle into IsHideAdInGame and announces
 * changes through OnHideAdInGameChanged. Each AdvertyGO listens to that event and destroys its
 * object when it comes, as it does when enabled. DOInit waits for the ad data and a game state
 * before it subscribes to state changes.
 */
#include "ads/networks/AdvertyHelper.h"

#include "ads/AdsData.h"
#include "core/GameStateManager.h"
#include "platform/Log.h"

namespace wy {

Event<bool> AdvertyHelper::OnHideAdInGameChanged;

AdvertyHelper* AdvertyHelper::instance() {
    return instance_.get();
}

void AdvertyHelper::Awake() {
    Guarded(TAG, [this] {
        // A helper that can't claim the slot stops here, before it touches the toggle.
        if (!instance_.Claim(this)) return;
        if (!transform().parent()) DontDestroyOnLoad(&gameObject());
        if (hideAdInGameToggle) {
            // Set silently, so listeners hear the starting value once, from the call below.
            hideAdInGameToggle->SetIsOnWithoutNotify(IsHideAdInGame);
            OnHideAdInGameChanged.Invoke(IsHideAdInGame);
            toggled_ = hideAdInGameToggle->onValueChanged.Add(this, &AdvertyHelper::OnToggle);
        }
    });
}

void AdvertyHelper::OnToggle(bool value) {
    IsHideAdInGame = value;
    OnHideAdInGameChanged.Invoke(value);
}

void AdvertyHelper::Start() {
    if (autoInit) StartRoutine(DOInit());
}

Routine AdvertyHelper::DOInit() {
    if (!instance() || IsInit) co_return;
    while (instance() && instance()->autoInit &&
           (!AdsData::IsLoaded() || GameStateManager::CurrentState() == GameState::None))
        co_await NextFrame();
    auto config = AdsData::LiveGameConfig();
    // Looked up again, as the helper may have been destroyed during the wait.
    auto* self = instance();
    if (self && (!config || config->adUseInPlay) && !self->stateChanged_) {
        // No in-game ad client runs, so the state changes need no action yet.
        self->stateChanged_ =
            GameStateManager::OnGameStateChanged.Add([](GameState, GameState, const StateData&) {});
    }
}

const ClassState AdvertyHelper::classState([] {
    IsHideAdInGame = false;
    IsInit = false;
});

void AdvertyGO::Awake() {
    hideChanged_ =
        AdvertyHelper::OnHideAdInGameChanged.Add(this, &AdvertyGO::OnHideAdInGameChanged);
}

void AdvertyGO::OnEnable() {
    Destroy(&gameObject());
}

void AdvertyGO::OnHideAdInGameChanged(bool) {
    Destroy(&gameObject());
}

}  // namespace wy
