#pragma once
// What the simulated ad clients put on the screen, for the windowed game to draw as clearly
// marked test ads: the full-screen ad showing now (network, format, when it opened and when it
// closes, and how the player's close button ends it early), and the banners and rectangles the
// clients show, with their sizes and places in density-independent pixels.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ClassState.h"
#include "platform/Event.h"

namespace wy::sdk {

struct ShownFullScreen {
    std::string network;  // "ADMOB", "IRON"
    std::string format;   // "Interstitial", "Rewarded", ...
    bool rewarded = false;
    double opensAt = 0, closesAt = 0;  // on `clock`
    std::function<double()> clock;
    // Ends the ad now, as the player's close button does; empty where the ad cannot be closed
    // before its time (a rewarded video).
    std::function<void()> closeNow;
};

struct ShownBanner {
    enum class Place { Top, Bottom, Custom };
    std::string network;
    bool rectangle = false;  // a medium rectangle rather than a banner
    int widthDp = 320, heightDp = 50;
    Place place = Place::Bottom;
    int xDp = 0, yDp = 0;  // Custom: from the screen's top left
    // The screen's width in the client's density-independent pixels, which its placements are
    // worked out against; 0 when the client does not say.
    float screenWidthDp = 0;
};

class AdSurfaces {
  public:
    // A client opens a full-screen ad; the token closes it again.
    static uint64_t Open(ShownFullScreen ad);
    static void Close(uint64_t token);
    static std::optional<ShownFullScreen> FullScreen();
    // Seconds until the showing ad closes by itself (0 without one).
    static double SecondsLeft();
    // The player's close button: ends an interstitial early; false when nothing can be closed.
    static bool CloseByPlayer();

    // Every shown banner, as the clients that show them report them.
    static std::vector<ShownBanner> Banners();
    // Clients add what they show when asked.
    static inline Event<std::vector<ShownBanner>&> CollectBanners;

    static const ClassState classState;
};

}  // namespace wy::sdk
