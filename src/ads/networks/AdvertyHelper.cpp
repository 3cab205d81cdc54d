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
    try {
        if (auto* existing = instance(); existing && existing != this) {
            Destroy(&gameObject());
            return;
        }
        instance_ = this;
        if (!transform().parent()) DontDestroyOnLoad(&gameObject());
        if (hideAdInGameToggle) {
            hideAdInGameToggle->SetIsOnWithoutNotify(IsHideAdInGame);
            OnHideAdInGameChanged.Invoke(IsHideAdInGame);
            hideAdInGameToggle->onValueChanged.Add(this, &AdvertyHelper::OnToggle);
        }
    } catch (const std::exception& e) {
        Log::Error(TAG + "Exception: " + e.what());
    }
}

void AdvertyHelper::OnToggle(bool value) {
    IsHideAdInGame = value;
    OnHideAdInGameChanged.Invoke(value);
}

void AdvertyHelper::Start() {
    if (autoInit) StartRoutine(DOInit());
}

void AdvertyHelper::OnDestroy() {
    if (hideAdInGameToggle)
        hideAdInGameToggle->onValueChanged.Remove(this, &AdvertyHelper::OnToggle);
    if (instance_.get() == this || !instance_) {
        instance_.reset();
        if (stateToken_) GameStateManager::OnGameStateChanged.Remove(*stateToken_);
        stateToken_.reset();
    }
}

Routine AdvertyHelper::DOInit() {
    if (!instance() || IsInit) co_return;
    while (instance() && instance()->autoInit &&
           (!AdsData::IsLoaded() || GameStateManager::CurrentState() == GameState::None))
        co_await NextFrame();
    auto config = AdsData::LiveGameConfig();
    if ((!config || config->adUseInPlay) && !stateToken_) {
        // No in-game ad client runs, so the state changes need no action yet.
        stateToken_ =
            GameStateManager::OnGameStateChanged.Add([](GameState, GameState, const StateData&) {});
    }
}

void AdvertyHelper::ResetClassState() {
    IsHideAdInGame = false;
    IsInit = false;
    OnHideAdInGameChanged.Clear();
    if (stateToken_) GameStateManager::OnGameStateChanged.Remove(*stateToken_);
    stateToken_.reset();
}

void AdvertyGO::Awake() {
    AdvertyHelper::OnHideAdInGameChanged.Add(this, &AdvertyGO::OnHideAdInGameChanged);
}

void AdvertyGO::OnEnable() {
    Destroy(&gameObject());
}

void AdvertyGO::OnDestroy() {
    AdvertyHelper::OnHideAdInGameChanged.Remove(this, &AdvertyGO::OnHideAdInGameChanged);
}

void AdvertyGO::OnHideAdInGameChanged(bool) {
    Destroy(&gameObject());
}

}  // namespace wy
