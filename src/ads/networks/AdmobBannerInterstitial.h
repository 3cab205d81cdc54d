#pragma once
// The medium rectangle shown as an interstitial: a full-screen panel fades in behind it, the
// game pauses, a countdown runs until the close button appears, and closing tells the caller
// whether the countdown was sat through.

#include "ads/networks/AdmobBannerRectangle.h"
#include "platform/UI.h"

namespace wy {

class AdmobBannerInterstitial : public AdmobBannerRectangle {
  public:
    static constexpr const char* kLoadingText = "AD is loading...";
    static constexpr const char* kThanksText = "Thanks for watching";
    static constexpr const char* kRemainingSuffix = " seconds remaining";

    AdmobBannerInterstitial() { adType = AdType::InterBanner; }

    Ref<CanvasGroup> content;
    int timeEnableClose = 5;
    Ref<Text> timeEnableCloseStatus;
    Ref<Button> closeButton;
    AdCallback onShowSuccess;

    void Start() override;
    void OnDestroy() override;

    void CheckToShow(AdCallback onSuccess, const std::string& placementName,
                     const std::string& itemName, float timeClose);
    Routine Show();
    void Close();
    void ShowAdAndCountdownToClose();

  protected:
    std::string TypeName() const override { return "AdmobBannerInterstitial"; }
    // Only the countdown makes this a shown ad; the rectangle's impression comes at load.
    void OnImpression() override {}

  private:
    Routine Countdown();
    void Label(const std::string& text);

    RoutineId countdown_;
    Connection closeClick_;
    bool countdownEnded_ = false;
};

}  // namespace wy
