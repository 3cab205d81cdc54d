// The ad manager's pacing: whether an interstitial or an app-open ad may show now, by the
// no-ads flags, the ad in progress and the play time since the last full-screen ad.

#include <algorithm>
#include <cmath>

#include "ads/AdsManager.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace wy {

namespace {
std::string B(bool v) {
    return Format::Bool(v);
}
}  // namespace

double AdsManager::Now() {
    return Time::realtimeSinceStartup();
}

double AdsManager::LastTimeShowAd() {
    return lastTimeShowAd_;
}

void AdsManager::LastTimeShowAd(double value) {
    lastTimeShowAd_ = value;
}

// Both public tests come through here; open picks which remembered flag is written and which gap
// applies. result is a reference, so the answer also stays in that flag.
bool AdsManager::PacingTest(bool open) {
    bool& result = open ? isTimeToShowAdOpen : isTimeToShowAds;
    auto u = UserData();
    auto c = GameConfig();
    // Without user data or configuration nothing can be judged, so the flag's previous answer is
    // returned unchanged.
    if (!u || !c) return result;
    result = false;
    if (IsNotShowAds()) {
        LogWarning("[AdsManager] isVIP: " + B(u->isVIP()) + " isRemovedAds: " +
                   B(u->isRemovedAds()) + " isTimeToShowAdOpen --> return FALSE");
        return false;
    }
    bool bannerKind = LastAdType == AdType::Banner || LastAdType == AdType::Rectangle ||
                      LastAdType == AdType::BannerOpen;
    // ShowSuccess and Close count as busy too, so the test stays false after such an ad until a
    // different event or a banner kind is recorded.
    bool busy = LastAdEvent == AdEvent::ShowRequest || LastAdEvent == AdEvent::Show ||
                LastAdEvent == AdEvent::ShowSuccess || LastAdEvent == AdEvent::Close;
    if (!bannerKind && busy) {
        std::string head = "[AdsManager] is " + Name(LastAdType) + " is " + Name(LastAdEvent);
        if (open)
            LogWarning(head + " isTimeToShowAdOpen --> return FALSE");
        else
            Log::Warning(head + " --> return FALSE");
        return false;
    }
    // Only the interstitial gap varies with TotalSuccess, and the count is capped at 2: with a
    // base of 30 s, a step of 5 s and four successes it is 30 + 5 * 2 = 40 s.
    float gap = open ? c->timePlayToShowOpenAd()
                     : c->timePlayToShowAd() + c->timePlayToShowAdReduce() *
                                                   static_cast<float>(std::min(TotalSuccess, 2));
    // Whole seconds only: 39.9 s counts as 39 and does not yet meet a gap of 40.
    float elapsed = std::floor(static_cast<float>(Now() - lastTimeShowAd_));
    if (gap <= elapsed) {
        result = true;
        LogWarning(
            "[AdsManager] isTimeToShowAdOpen:  " + B(result) + " - totalTimePlay: " +
            Format::Number(elapsed, "#0.0") + " - timePlayToShowAds: " + Format::Float(gap) +
            " is " + Name(LastAdType) + " is " + Name(LastAdEvent) +
            (open ? " isTimeToShowAdOpen --> return TRUE" : " isTimeToShowAds --> return TRUE"));
    }
    return result;
}

bool AdsManager::IsTimeToShowAds() {
    return PacingTest(false);
}

bool AdsManager::IsTimeToShowAdOpen() {
    return PacingTest(true);
}

}  // namespace wy
