/*
 * Holds at most one full-screen ad behind a mutex for the screen to draw, and gathers banners on
 * request by letting clients fill a list; readers get copies, so callbacks run without the lock.
 */
#include "platform/sdk/AdSurfaces.h"

#include <mutex>

namespace wy::sdk {

namespace {
struct State {
    std::mutex mutex;
    std::optional<ShownFullScreen> shown;
    uint64_t token = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

uint64_t AdSurfaces::Open(ShownFullScreen ad) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.shown = std::move(ad);
    return ++s.token;
}

void AdSurfaces::Close(uint64_t token) {
    // A late close from a replaced ad must not remove its successor: after Open returns 1 and then
    // 2, Close(1) changes nothing and Close(2) clears the entry.
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (token == s.token) s.shown.reset();
}

std::optional<ShownFullScreen> AdSurfaces::FullScreen() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.shown;
}

double AdSurfaces::SecondsLeft() {
    const auto ad = FullScreen();
    if (!ad || !ad->clock) return 0;
    return std::max(0.0, ad->closesAt - ad->clock());
}

bool AdSurfaces::CloseByPlayer() {
    const auto ad = FullScreen();
    if (!ad || !ad->closeNow) return false;
    ad->closeNow();
    return true;
}

std::vector<ShownBanner> AdSurfaces::Banners() {
    std::vector<ShownBanner> out;
    CollectBanners.Invoke(out);
    return out;
}

const ClassState AdSurfaces::classState([] {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.shown.reset();
});

}  // namespace wy::sdk
