/*
 * Keeps its object alive across scenes and moves it by game state: Main parents it to the music
 * manager's transform, and Ready detaches it to follow the main camera each LateUpdate.
 */
#include "audio/AudioListenerTarget.h"

#include "audio/MusicManager.h"
#include "core/GameStateManager.h"
#include "platform/UI.h"

namespace wy {

void AudioListenerTarget::Awake() {
    DontDestroyOnLoad(&gameObject());
    stateChanged_ =
        GameStateManager::OnGameStateChanged.Add(this, &AudioListenerTarget::OnStateChanged);
}

void AudioListenerTarget::OnStateChanged(GameState current, GameState, const StateData&) {
    if (current == GameState::Main) {
        // Without this, LateUpdate would pull the point back to the camera.
        follow_.reset();
        transform().SetParent(MusicManager::GetTransform());
        transform().position({0, 0, 0});
    } else if (current == GameState::Ready) {
        follow_ = Camera::main();
        transform().SetParent(nullptr);
        // Places the point now, not at the next update.
        LateUpdate();
    }
}

void AudioListenerTarget::LateUpdate() {
    if (auto* cam = follow_.get()) {
        transform().position(cam->transform().TransformPoint(positionInMainCamera));
        transform().rotation(cam->transform().rotation());
    }
}

}  // namespace wy
