#pragma once
// How the adapters reach the network clients and the game thread. The clients belong to the
// services of the run; when none are installed the adapters act as if the network had nothing
// to give. Client callbacks arrive on a service worker and are handed to the game thread here.

#include <functional>
#include <string>

#include "platform/sdk/AdmobClient.h"
#include "platform/sdk/IronSourceClient.h"

namespace wy {

class AdNetworkClients {
  public:
    // Null when the run has no services.
    static sdk::admob::AdmobClient* Admob();
    static sdk::ironsource::IronSourceClient* Iron();
    // The platform whose records and test units apply.
    static sdk::admob::DevicePlatform Platform();
    // The network's published test unit for a format on this platform.
    static std::string AdmobTestUnit(sdk::admob::Format format);

    // Runs `action` on the game thread in the current or next frame. Safe from any thread;
    // with no dispatcher alive the action is dropped with an error line.
    static void OnGameThread(std::function<void()> action);
};

// Trims surrounding white space (unit ids and keys come from hand-edited settings).
std::string TrimText(const std::string& text);

}  // namespace wy
