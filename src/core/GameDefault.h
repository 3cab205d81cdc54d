#pragma once
// The game's progress in the preference store, one integer per key, and a few run-time facts
// carried from one scene to the next.

#include <string>

#include "platform/ClassState.h"
#include "platform/Event.h"

namespace wy {

class GameDefault {
  public:
    static int Coins();
    static void Coins(int value);
    static int LevelOpen();
    static void LevelOpen(int value);
    static int LevelSelection();
    static void LevelSelection(int value);
    static int SelectVehicle();
    static void SelectVehicle(int value);
    static int SelectionCrusher();
    static void SelectionCrusher(int value);
    static int RewardVehicleComplete();
    static void RewardVehicleComplete(int value);

    static int GetVehicleOpen(int n);
    static void SetVehicleOpen(int n);
    static int GetCrusherOpen(int n);
    static void SetCrusherOpen(int n);

    static int GetLevelHpVehicle(int n);
    static void SetLevelHpVehicle(int n);
    static int GetLevelBonusVehicle(int n);
    static void SetLevelBonusVehicle(int n);
    static int GetLevelSpeedVehicle(int n);
    static void SetLevelSpeedVehicle(int n);
    static int GetCrusherUp(int n);
    static void SetCrusherUp(int n);

    // Raised after every coin write with the balance read back from the store.
    static Event<int> OnCoinChanged;
    // Raised after a health upgrade with the vehicle number.
    static Event<int> onHpLevelChanged;

    static inline float hpVehicleFinish = 0;
    static inline int InterStart = 1;
    static inline bool recoverHealth = false;

    // Back to the values a fresh process starts with.
    static const ClassState classState;

    static std::string Key(const char* prefix, int n) { return prefix + std::to_string(n); }
};

}  // namespace wy
