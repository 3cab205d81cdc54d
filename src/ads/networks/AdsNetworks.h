#pragma once
// Wires the network adapters into the ad manager: their entry points and the manager's
// template with the adapters on it.

#include "platform/GameObject.h"

namespace wy {

class AdsNetworks {
  public:
    // Registers every adapter's entry points with the manager.
    static void RegisterAll();
    // The "AdsManager" template: the manager, its adapters and the toast.
    static Prefab ManagerTemplate();
    // Both: entries registered and the template handed to the manager.
    static void Install();
};

}  // namespace wy
