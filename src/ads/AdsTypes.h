#pragma once
// The shared vocabulary of the ad layer. The names leave the game in log lines and analytics
// event names, so Name() returns them exactly as they are spelled here.

#include <cstdint>
#include <functional>
#include <string>

namespace wy {

// Ad networks as bit flags; 5 (IRON + ADMOB) and 6 (MAX + ADMOB) exist only as combinations.
enum class AdMediation : int32_t { NONE = 0, IRON = 1, MAX = 2, ADMOB = 4 };

enum class AdEvent : int32_t {
    None = 0,
    LoadRequest = 1,
    LoadAvaiable = 2,
    LoadNotAvaiable = 3,
    LoadNoInternet = 4,
    LoadTimeOut = 5,
    Offer = 6,
    ShowRequest = 7,
    Show = 8,
    ShowFailed = 9,
    ShowSuccess = 10,
    Click = 11,
    Close = 12,
    Cancel = 13,
    ShowNoInternet = 14,
    ShowNotAvailable = 15,
    ShowNotTime = 16,
    Exception = 17,
};

enum class AdType : int32_t {
    Inter = 0,
    Reward = 1,
    Banner = 2,
    AppOpen = 3,
    Rectangle = 4,
    InterReward = 5,
    InterOpen = 6,
    BannerOpen = 7,
    InterBanner = 8,
    InGame = 9,
    Native = 10,
};

enum class BannerPos : int32_t {
    None = 0,
    Center = 1,
    TopCenter = 2,
    BottomCenter = 3,
    LeftCenter = 4,
    RightCenter = 5,
};

// The name of the value; an unnamed value (such as a mediation combination) gives its number.
std::string Name(AdMediation value);
std::string Name(AdEvent value);
std::string Name(AdType value);
std::string Name(BannerPos value);

constexpr AdMediation operator|(AdMediation a, AdMediation b) {
    return static_cast<AdMediation>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// Every ad request answers through one of these: the outcome and the format that produced it.
using AdCallback = std::function<void(AdEvent, AdType)>;

// An integer screen offset, used to place the medium rectangle.
struct Vector2Int {
    int x = 0;
    int y = 0;
};

}  // namespace wy
