#pragma once
// The first scene of the game. It shows a progress bar and status texts while it starts, in
// order, the tracking consent, the player data, the AdMob client and the analytics and remote
// configuration services. Then, for players without the no-ads flags, it tries to load an
// opening interstitial and an opening medium rectangle from AdMob, each through a chain of three
// units ("high", "medium", "all"). With a rectangle ready it shows the action screen: the
// rectangle and a birth-year chooser that closes itself after a countdown. Last it starts the
// ad layer, loads the next scene in the background, offers the opening interstitial just
// before the switch, and activates the scene.
//
// Every ad step has its time-out and a failed or missing ad only skips its screen: the next
// scene is always loaded.

#include <mutex>
#include <string>

#include "ads/AdsTypes.h"
#include "ads/networks/AdmobBannerRectangle.h"
#include "ads/networks/AdmobInterstitial.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

namespace wy {

class AdsSplash : public Component {
  public:
    static constexpr const char* kShowInterstitialKey = "isShowInterstitial";
    static constexpr const char* kShowBannerKey = "isShowBanner";

    // ---- configuration (set by the scene)
    int32_t loadSceneIndex = 1;
    std::string loadSceneName;
    Ref<AdmobInterstitial> interstitialAd;
    Ref<AdmobBannerRectangle> bannerRectangleAd;
    Ref<Image> processLoadingImageFill;
    Ref<Text> textStatus;
    float timeOutLoadAd = 3.5f;
    Ref<GameObject> splashScreen;
    Ref<GameObject> actionScreen;
    float autoCloseTime = 30;
    Ref<Button> yearPrevButton;
    Ref<Text> yearPrevButtonContent;
    Ref<Button> yearNextButton;
    Ref<Text> yearNextButtonContent;
    Ref<Text> yearSelectContent;
    Ref<Button> yearConfirmButton;
    Ref<GameObject> privacyPolicyGO;
    Ref<Button> privacyPolicyButton;
    std::string androidPrivacyPolicyLink;
    std::string iOSPrivacyPolicyLink;

    // ---- state
    // Age from the last accepted year; 0 while none was chosen.
    int32_t tempAge = 0;

    // The chosen birth year; writing it checks the age and restarts the countdown.
    int32_t yearSelected() const { return yearSelected_; }
    void yearSelected(int32_t value);

    // The opening interstitial is offered while the preference is below the configuration's
    // adShowInterFTUE (1 without a configuration). Writing adds 1 to the preference.
    static bool isShowInterstitial();
    static void isShowInterstitial(bool value);
    // The opening rectangle and the year question are offered until a year is confirmed.
    // Writing adds 1 to the preference.
    static bool isShowBanner();
    static void isShowBanner(bool value);

    // The calendar year the ages are counted from.
    static int32_t CurrentYear();

    void SetProcess(float value, float durationTime);
    // Queued onto the game thread, so ad callbacks from any thread can report progress.
    void SetStatusText(const std::string& value);
    // The closing sequence: the ad layer, the background load, the interstitial, the switch.
    Routine DOLoadGameScene();
    // The year confirmation (the confirm button).
    void Confirm();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    Routine DOLoad();
    Routine LoadInterstitialChain();
    Routine LoadRectangleChain();
    Routine DOAutoCloseAndLoadGame(float length);
    void ShowSplashScreen(bool splash);

    int32_t yearSelected_ = CurrentYear() - 16;
    AdEvent outcome_ = AdEvent::None;
    Connection privacyClick_, yearPrevClick_, yearNextClick_, confirmClick_;
    std::mutex statusMutex_;
    std::string lastStatus_;
};

}  // namespace wy
