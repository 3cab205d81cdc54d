#include "game/scenes/SplashBuilder.h"

#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/MainMenuBuilder.h"
#include "platform/GameObject.h"
#include "platform/Time.h"

namespace wy {

namespace {
class SplashStart : public Component {
  public:
    void Start() override {
        Time::timeScale(1);
        SceneManager::LoadScene("MainMenu");
    }
};
}  // namespace

void BuildSplash(const Scene&) {
    EnsurePersistentUI();
    Engine::BuildScope scope;
    GameObject::Create("Splash")->AddComponent<SplashStart>();
}

void RegisterMenuScenes() {
    if (!SceneManager::Has("Splash"))
        SceneManager::Register("Splash", kSplashSceneIndex, BuildSplash);
    RegisterMainMenuScene();
    RegisterGameScene();
}

void StartMenuScenes() {
    RegisterMenuScenes();
    SceneManager::LoadScene("Splash");
}

}  // namespace wy
