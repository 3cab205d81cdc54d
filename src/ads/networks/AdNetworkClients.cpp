/*
 * Gives the network adapters their SDK clients, the device platform and a way back to the game
 * thread. The clients are looked up on each call and are null while no services are current, so
 * callers must check them.
 */
#include "ads/networks/AdNetworkClients.h"

#include <exception>

#include "ads/AdsSettings.h"
#include "platform/Log.h"
#include "platform/sdk/Services.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

sdk::admob::AdmobClient* AdNetworkClients::Admob() {
    auto* services = sdk::Services::Current();
    return services ? &services->Admob() : nullptr;
}

sdk::ironsource::IronSourceClient* AdNetworkClients::Iron() {
    auto* services = sdk::Services::Current();
    return services ? &services->IronSource() : nullptr;
}

sdk::admob::DevicePlatform AdNetworkClients::Platform() {
    return AdsPlatformIsIOS() ? sdk::admob::DevicePlatform::Ios
                              : sdk::admob::DevicePlatform::Android;
}

std::string AdNetworkClients::AdmobTestUnit(sdk::admob::Format format) {
    return sdk::admob::AdmobClient::TestUnitId(format, Platform());
}

void AdNetworkClients::OnGameThread(std::function<void()> action) {
    MainThreadDispatcher::RunOnMainThread(std::move(action), "[ADS] dropped a network callback: ");
}

// Strips whitespace at both ends and keeps it inside: for " a b " first is 1 and last is 3, so
// three characters remain. Empty or all-blank text returns early, before npos could be used as a
// position.
std::string TrimText(const std::string& text) {
    const char* ws = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(ws);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

}  // namespace wy
