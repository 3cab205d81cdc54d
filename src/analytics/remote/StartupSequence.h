#pragma once
// The start of a launch, in the splash screen's load order: the long-lived services, the player
// data, the remote defaults, the remote fetch, then the first menu. Fetched values are in force
// before the first level.
//
//   GameObject::Create("Startup")->AddComponent<StartupSequence>();   // loads "MainMenu" at the
//   end co_await StartupSequence::Run();                                  // or only the steps

#include <functional>
#include <string>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace wy {

class StartupSequence : public Component {
  public:
    // The scene opened when the sequence ends; empty opens none.
    std::string nextScene = "MainMenu";
    // Called when the sequence has ended, before the scene load.
    std::function<void()> onFinished;
    bool finished = false;

    // Creates what lives for the whole run when it is missing: the main-thread dispatcher, the
    // debug switch, the analytics front and the data root, each on its own surviving object.
    static void EnsureServices();
    // Loads the player data, then runs the remote defaults and the fetch to their ends.
    static Routine Run();

    void Start() override;

  private:
    Routine Sequence();
};

}  // namespace wy
