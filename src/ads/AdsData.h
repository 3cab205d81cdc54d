#pragma once
// What the ad policy reads from (and counts into) the player data: the profile and the game
// configuration published by the data root. A test or tool may bind its own records in their
// place; the policy keeps its own fallbacks while neither has any.

#include <functional>
#include <memory>

#include "data/GameConfig.h"
#include "data/UserData.h"

namespace wy {

using AdsUserData = UserData;
using AdsGameConfig = GameConfig;

// Records bound in place of the data root's: who supplies them and how they are saved.
struct AdsDataSource {
    std::function<std::shared_ptr<AdsUserData>()> userData;      // null when none is loaded
    std::function<std::shared_ptr<AdsGameConfig>()> gameConfig;  // null when none is loaded
    std::function<void()> save;                                  // writes the player data
    std::function<bool()> isLoaded;                              // the data has finished loading
};

class AdsData {
  public:
    static void Bind(AdsDataSource source);
    // Back to the data root.
    static void Unbind();
    // The live records, null when there are none.
    static std::shared_ptr<AdsUserData> LiveUserData();
    static std::shared_ptr<AdsGameConfig> LiveGameConfig();
    // Saves the player data.
    static void Save();
    // True once the player data has finished loading.
    static bool IsLoaded();
};

}  // namespace wy
