#pragma once
// The simulated ad networks' ads on screen, clearly marked as test ads: the full-screen
// interstitial or rewarded video with its countdown (and, for an interstitial, a close button
// after a moment), and the banners and rectangles where the clients place them. A canvas of its
// own above every other, alive for the whole run; only windowed and screenshot runs have one.

#include <optional>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy::render::ui {

class TestAds : public Component {
  public:
    // Builds the canvas from assets/UI/TestAds.json; null (logged) when the asset does not fit.
    static TestAds* Create();
    // Whether the asset holds every element the test ads bind: the message when it does not.
    static std::optional<std::string> CheckAsset();
    // Seconds an interstitial runs before its close button shows.
    static constexpr double kCloseAfter = 2;

    void LateUpdate() override;

  private:
    // What the texts show, so that each is written again only when that changes (the keyed
    // texts follow a change of language themselves; the banners' are written anew on one).
    struct FullScreenCaption {
        bool rewarded = false;
        int secondsLeft = 0;
        std::string network, format;
    };
    struct BannerCaption {
        bool rectangle = false;
        std::string network;
    };
    void ForgetBannerCaptions(const std::string& language);

    Ref<Canvas> canvas_;
    Ref<GameObject> full_, close_;
    Ref<Text> kind_, network_, countdown_;
    std::vector<Ref<RectTransform>> banners_;
    std::vector<Ref<Text>> bannerTexts_;
    std::optional<FullScreenCaption> fullScreenShown_;
    std::vector<std::optional<BannerCaption>> bannersShown_;  // nothing: to be written
    Connection closeClicked_, languageChanged_;
};

}  // namespace wy::render::ui
