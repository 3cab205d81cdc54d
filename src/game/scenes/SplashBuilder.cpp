#include "game/scenes/SplashBuilder.h"

#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/MainMenuBuilder.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UIAsset.h"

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

std::optional<std::string> CheckScreenAssets() {
    try {
        const auto all = UIAssets::List();
        if (all.empty()) return "UI: no screen assets under " + (Resources::Root() / "UI").string();
        for (const auto& name : all) UIAssets::Load(name);
        CheckMenuScreenAssets();
        CheckGameSceneAssets();
    } catch (const UIAssetError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

void StartMenuScenes() {
    RegisterMenuScenes();
    SceneManager::LoadScene("Splash");
}

}  // namespace wy
