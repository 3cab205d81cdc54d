/*
 * Holds the current and previous state with one payload and announces changes to listeners. The
 * named transitions go through Set, which stores the payload and calls Change; Pause calls Change
 * directly. Change does the notifying, and the scene listeners at the end subscribe to its event
 * in Awake and run their bound actions for matching states.
 */
#include "core/GameStateManager.h"

#include "platform/Log.h"

namespace wy {

Event<GameState, GameState, const StateData&> GameStateManager::OnGameStateChanged;

void GameStateManager::Awake() {
    // A manager that fails the claim stops here and does not ask to be kept across scene loads.
    if (!instance.Claim(this)) return;
    DontDestroyOnLoad(&gameObject());
}

GameStateManager& GameStateManager::Require() {
    auto* m = instance.get();
    if (!m) throw std::runtime_error(kMissingMessage);
    return *m;
}

void GameStateManager::Change(GameState value) {
    GameStateManager* m = instance.get();
    // Re-entering the current state raises no event; without a manager the call does nothing,
    // whereas Set throws.
    if (!m || value == m->current) return;
    m->last = m->current;
    m->current = value;
    Log::Info("StateChanged: " + std::string(Name(m->last)) + " --> " +
              std::string(Name(m->current)));
    if (OnGameStateChanged.HasHandlers()) {
        // Handlers may nest further changes; they see this change's values.
        GameState cur = m->current, prev = m->last;
        // A copy, since handlers take the payload by reference and a nested Set overwrites
        // m->data.
        StateData d = m->data;
        OnGameStateChanged.Invoke(cur, prev, d);
    }
}

void GameStateManager::Set(GameState value, StateData d) {
    // Stored first so that the handlers receive it; it is replaced even when the state stays the
    // same.
    Require().data = std::move(d);
    Change(value);
}

void GameStateManager::Main(bool force, StateData d) {
    Require();
    // Passing through None makes Main count as a change when it is already current. The None event
    // still carries the old payload.
    if (force) Change(GameState::None);
    Set(GameState::Main, std::move(d));
}
void GameStateManager::Load(StateData d) {
    Set(GameState::Load, std::move(d));
}
void GameStateManager::Init(StateData d) {
    Set(GameState::Init, std::move(d));
}
void GameStateManager::Ready(StateData d) {
    Set(GameState::Ready, std::move(d));
}
void GameStateManager::Play(StateData d) {
    Set(GameState::Play, std::move(d));
}
// Takes no payload, so handlers get the one left by the last Set.
void GameStateManager::Pause() {
    Change(GameState::Pause);
}
void GameStateManager::Restart(StateData d) {
    Set(GameState::Restart, std::move(d));
}
void GameStateManager::Revice(bool isCheckpoint, StateData d) {
    Set(isCheckpoint ? GameState::ReviceCheckPoint : GameState::ReviceContinue, std::move(d));
}
void GameStateManager::WaitGameOver(StateData d) {
    Set(GameState::WaitGameOver, std::move(d));
}
void GameStateManager::GameOver(StateData d) {
    Set(GameState::GameOver, std::move(d));
}
void GameStateManager::WaitComplete(StateData d) {
    Set(GameState::WaitComplete, std::move(d));
}
void GameStateManager::Complete(StateData d) {
    Set(GameState::Complete, std::move(d));
}
void GameStateManager::Next(StateData d) {
    Set(GameState::Next, std::move(d));
}
void GameStateManager::Shop(StateData d) {
    Set(GameState::Shop, std::move(d));
}
void GameStateManager::Other(StateData d) {
    Set(GameState::Other, std::move(d));
}

// ---- Listeners --------------------------------------------------------------------------

void GameStateListener::Awake() {
    stateChanged_ = GameStateManager::OnGameStateChanged.Add(this, &GameStateListener::OnChanged);
}
void GameStateListener::OnChanged(GameState current, GameState, const StateData&) {
    if ((isActive || listeningOnDisable) && current == state) onStateChanged.Invoke();
}

void GameStateListeners::Awake() {
    stateChanged_ = GameStateManager::OnGameStateChanged.Add(this, &GameStateListeners::OnChanged);
}
void GameStateListeners::OnEnable() {
    // Runs the action for the state already in force, which raises no new event.
    if (actionOnEnable) Action(GameStateManager::CurrentState());
}
void GameStateListeners::OnChanged(GameState current, GameState, const StateData&) {
    Action(current);
}

void GameStateListeners::Action(GameState gameState) {
    for (auto& e : events) {
        if (e.state != gameState) continue;
        Log::Info(gameObject().name + " " + std::string(e.name()) + " " + e.action.ToString());
        e.action.Invoke();
        // Only the first entry for a state runs; later duplicates are ignored.
        return;
    }
}

}  // namespace wy
