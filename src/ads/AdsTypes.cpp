/*
 * Turns the ad enums into text for logs and analytics. The densely numbered enums index a table
 * through Pick, while the flag enum uses a switch; both fall back to the decimal number.
 */
#include "ads/AdsTypes.h"

#include <array>

namespace wy {

namespace {
// The range check comes before the index, so a value cast from outside is harmless: with 18 names,
// 17 gives the last one, while 18 and -1 come back as "18" and "-1".
template <size_t N>
std::string Pick(const std::array<const char*, N>& names, int32_t v) {
    if (v >= 0 && static_cast<size_t>(v) < N) return names[static_cast<size_t>(v)];
    return std::to_string(v);
}
}  // namespace

std::string Name(AdMediation value) {
    // Flags combine, so IRON | ADMOB is 5, matches no case and returns "5".
    switch (value) {
        case AdMediation::NONE:
            return "NONE";
        case AdMediation::IRON:
            return "IRON";
        case AdMediation::MAX:
            return "MAX";
        case AdMediation::ADMOB:
            return "ADMOB";
    }
    return std::to_string(static_cast<int32_t>(value));
}

std::string Name(AdEvent value) {
    // Position is the enum value, so the order must follow AdEvent: Close is 12 and reads
    // names[12].
    static constexpr std::array<const char*, 18> names{
        "None",           "LoadRequest", "LoadAvaiable",   "LoadNotAvaiable",
        "LoadNoInternet", "LoadTimeOut", "Offer",          "ShowRequest",
        "Show",           "ShowFailed",  "ShowSuccess",    "Click",
        "Close",          "Cancel",      "ShowNoInternet", "ShowNotAvailable",
        "ShowNotTime",    "Exception"};
    return Pick(names, static_cast<int32_t>(value));
}

std::string Name(AdType value) {
    static constexpr std::array<const char*, 11> names{
        "Inter",     "Reward",     "Banner",      "AppOpen", "Rectangle", "InterReward",
        "InterOpen", "BannerOpen", "InterBanner", "InGame",  "Native"};
    return Pick(names, static_cast<int32_t>(value));
}

std::string Name(BannerPos value) {
    static constexpr std::array<const char*, 6> names{"None",         "Center",     "TopCenter",
                                                      "BottomCenter", "LeftCenter", "RightCenter"};
    return Pick(names, static_cast<int32_t>(value));
}

}  // namespace wy
