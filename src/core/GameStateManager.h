#pragma once
// Holds the one game state and tells listeners when it changes. Any state may follow any
// other; a change to the state the game is already in is silent.

#include <stdexcept>

#include "core/GameState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"

namespace wy {

using StateDelegate = std::function<void(GameState current, GameState last, const StateData& data)>;

class GameStateManager : public Component {
  public:
    static constexpr const char* kMissingMessage =
        "GameStateManager could not find the GameStateManager object. Please ensure you have "
        "added the Base/GameStateManager Prefab to your scene.";

    GameState last = GameState::None;
    GameState current = GameState::None;
    StateData data;

    static inline LiveInstance<GameStateManager> instance;
    static Event<GameState, GameState, const StateData&> OnGameStateChanged;

    static GameState CurrentState() {
        auto* m = instance.get();
        return m ? m->current : GameState::None;
    }
    static GameState Last() {
        auto* m = instance.get();
        return m ? m->last : GameState::None;
    }

    static void Main(bool force, StateData d);
    static void Load(StateData d);
    static void Init(StateData d);
    static void Ready(StateData d);
    static void Play(StateData d);
    static void Pause();
    static void Restart(StateData d);
    static void Revice(bool isCheckpoint, StateData d);
    static void WaitGameOver(StateData d);
    static void GameOver(StateData d);
    static void WaitComplete(StateData d);
    static void Complete(StateData d);
    static void Next(StateData d);
    static void Shop(StateData d);
    static void Other(StateData d);

    // Bindings for scene buttons; each forwards a null payload (SetReady passes its own).
    void SetMain(bool force) { Main(force, {}); }
    void SetLoad() { Load({}); }
    void SetInit() { Init({}); }
    void SetReady(StateData d) { Ready(std::move(d)); }
    void SetPlay() { Play({}); }
    void SetRestart() { Restart({}); }
    void SetRevice(bool isCheckpoint) { Revice(isCheckpoint, {}); }
    void SetGameOver() { GameOver({}); }
    void SetComplete() { Complete({}); }

    void Awake() override;

  private:
    static GameStateManager& Require();
    static void Change(GameState value);
    static void Set(GameState value, StateData d);
};

// Runs its actions when its state is entered (also while inactive, unless told otherwise).
class GameStateListener : public Component {
  public:
    GameState state = GameState::None;
    ActionList onStateChanged;
    bool listeningOnDisable = true;

    void Awake() override;
    void OnEnable() override { isActive = true; }
    void OnDisable() override { isActive = false; }

  private:
    void OnChanged(GameState current, GameState last, const StateData& data);
    bool isActive = false;
    Connection stateChanged_;
};

struct GameStateEvent {
    GameState state = GameState::None;
    ActionList action;
    std::string_view name() const { return Name(state); }
};

// One entry per state; the first entry for a state wins.
class GameStateListeners : public Component {
  public:
    bool actionOnEnable = false;
    std::vector<GameStateEvent> events;

    void Action(GameState gameState);

    void Awake() override;
    void OnEnable() override;

  private:
    void OnChanged(GameState current, GameState last, const StateData& data);
    Connection stateChanged_;
};

}  // namespace wy
