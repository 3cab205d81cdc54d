/*
 * Passes events straight to the shared sink and keeps the install id and the uninstall token under
 * one mutex; the id is drawn once, in the constructor.
 */
#include "platform/sdk/AppsFlyerClient.h"

#include <fmt/format.h>

#include "platform/Random.h"

namespace wy::sdk {

AppsFlyerClient::AppsFlyerClient(AnalyticsSink& sink) : sink_(sink) {
    // Drawn from the seeded source so a run names the same install every time.
    const uint64_t stamp = 1700000000000ULL + Random::Next() % 100000000000ULL;
    // The modulus bounds the value to 19 digits and the padding fills shorter ones, so 42 is
    // written as seventeen zeros and 42.
    const uint64_t tail = Random::Next() % 10000000000000000000ULL;
    id_ = fmt::format("{}-{:019}", stamp, tail);
}

void AppsFlyerClient::SendEvent(std::string_view name, const Values& values) {
    sink_.Write(kService, "event", name, values);
}

std::string AppsFlyerClient::GetAppsFlyerId() const {
    std::lock_guard lock(mutex_);
    return id_;
}

void AppsFlyerClient::UpdateServerUninstallToken(std::string_view token) {
    std::lock_guard lock(mutex_);
    uninstallToken_ = token;
}

bool AppsFlyerClient::HasUninstallToken() const {
    std::lock_guard lock(mutex_);
    return !uninstallToken_.empty();
}

}  // namespace wy::sdk
