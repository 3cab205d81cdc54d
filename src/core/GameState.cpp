/*
 * Gives each GameState its text, which GameStateManager writes to the log. The switch has no
 * default, so a compiler can warn when a new enumerator is left out. The views point at string
 * literals and stay valid for the whole run.
 */
#include "core/GameState.h"

namespace wy {

std::string_view Name(GameState s) {
    switch (s) {
        case GameState::None:
            return "None";
        case GameState::Main:
            return "Main";
        case GameState::Load:
            return "Load";
        case GameState::Init:
            return "Init";
        case GameState::Ready:
            return "Ready";
        case GameState::Play:
            return "Play";
        case GameState::Pause:
            return "Pause";
        case GameState::ReviceContinue:
            return "ReviceContinue";
        case GameState::ReviceCheckPoint:
            return "ReviceCheckPoint";
        case GameState::WaitGameOver:
            return "WaitGameOver";
        case GameState::GameOver:
            return "GameOver";
        case GameState::WaitComplete:
            return "WaitComplete";
        case GameState::Complete:
            return "Complete";
        case GameState::Restart:
            return "Restart";
        case GameState::Next:
            return "Next";
        case GameState::Shop:
            return "Shop";
        case GameState::Tutorial:
            return "Tutorial";
        case GameState::Other:
            return "Other";
    }
    // Reached by a number cast to GameState that has no enumerator, such as 17.
    return "Unknown";
}

}  // namespace wy
