#pragma once
// Scenes are registered by name and build index, each with a builder that creates its objects.
// LoadScene replaces the current scene at the end of the frame; LoadSceneAsync loads in the
// background and stops at 0.9 progress until activation is allowed.

#include <functional>
#include <memory>
#include <string>

#include "platform/Event.h"

namespace wy {

struct Scene {
    std::string name;
    int buildIndex = -1;
    int handle = 0;
    bool IsValid() const { return buildIndex >= 0; }
};

class AsyncOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

    // Advanced by the scene manager.
    float progress_ = 0;
    bool done_ = false;
    bool activating_ = false;
};

class SceneManager {
  public:
    using Builder = std::function<void(const Scene&)>;

    static void Register(const std::string& name, int buildIndex, Builder builder);
    static void ClearRegistry();
    static bool Has(const std::string& name);

    static Scene GetActiveScene();
    static int sceneCountInBuildSettings();

    // Requests the scene; it replaces the current one when the frame ends. False (with an
    // error line) when no such scene is registered.
    static bool LoadScene(const std::string& name);
    static bool LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    // Loads at once (outside a frame: start-up and tests).
    static bool LoadSceneNow(const std::string& name);

    // Raised after a scene's builder has run and its objects are awake.
    static Event<const Scene&>& sceneLoaded();

  private:
    friend class Engine;
    // Replaces the active scene with a new one built by `builder`.
    static void Load(const std::string& name, int index, const Builder& builder);
    // Background loads advance a little every frame and wait at 0.9 for activation.
    static void PumpAsync();
    // A new world starts with no scene and no background loads.
    static void ResetRuntime();
};

}  // namespace wy
