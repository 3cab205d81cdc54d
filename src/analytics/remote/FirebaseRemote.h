#pragma once
// Remote tuning of the game: registers the live configuration's values as the remote defaults,
// fetches with a short time-out, and on success writes the fetched values into the live
// configuration and the progress store's InterStart switch.

#include <functional>
#include <memory>
#include <string>

#include "analytics/FirebaseManager.h"
#include "data/GameConfig.h"
#include "platform/Routine.h"

namespace wy {

class FirebaseRemote {
  public:
    static constexpr double kDefaultsTimeOut = 2.5;
    static constexpr double kFetchTimeOut = 2.5;
    static constexpr double kCacheExpirationHours = 12;

    // Builds the defaults from the live configuration and runs the start sequence to its end.
    static Routine Init();
    // Fetches and, on success, applies the values to the configuration live when it started.
    static Routine Get();
    // The start-up's remote step, after the player data has loaded: Init, then Get, each to its
    // end, so fetched values are in force from the first level.
    static Routine InitAndGet();

    // The defaults in registration order (the remote keys and InterStart).
    static FirebaseManager::RemoteDefaults BuildDefaults(GameConfig& config);
    // Reads every key and writes it into `config` and InterStart, in the apply order.
    static void Apply(GameConfig& config);
    // The apply step for one fetch outcome: only Success applies, then the status is logged.
    static void OnFetched(const std::shared_ptr<GameConfig>& config, FirebaseStatus status);

    // Where the live configuration comes from; the data root's by default.
    static inline std::function<std::shared_ptr<GameConfig>()> configSource;
    static std::shared_ptr<GameConfig> LiveConfig();
};

}  // namespace wy
