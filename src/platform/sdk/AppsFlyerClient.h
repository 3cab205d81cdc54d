#pragma once
// Simulated AppsFlyer client: events with text values (written to the analytics sink exactly as
// received), the install's identifier and the uninstall-tracking token.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdk/AnalyticsSink.h"

namespace wy::sdk {

class AppsFlyerClient {
  public:
    static constexpr const char* kService = "appsflyer";
    using Values = std::vector<std::pair<std::string, std::string>>;

    explicit AppsFlyerClient(AnalyticsSink& sink);

    void SendEvent(std::string_view name, const Values& values);
    // Stable for the life of the client: a millisecond stamp, a dash and 19 digits.
    std::string GetAppsFlyerId() const;
    // The messaging token used to detect uninstalls. Kept, never written anywhere.
    void UpdateServerUninstallToken(std::string_view token);
    bool HasUninstallToken() const;

  private:
    AnalyticsSink& sink_;
    mutable std::mutex mutex_;
    std::string id_;
    std::string uninstallToken_;
};

}  // namespace wy::sdk
