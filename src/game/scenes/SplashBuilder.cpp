/*
 * Builds the opening scene from the "Splash" UI asset and wires it to one AdsSplash component,
 * which receives the widgets, two privacy links and two ad objects. StartMenuScenes registers the
 * scenes and then loads the splash, and BuildSplash is the function registered to build it.
 * CheckScreenAssets runs the same SplashView binding by asset name alone, so the paths it checks
 * are the very paths the scene uses.
 */
#include "game/scenes/SplashBuilder.h"

#include "ads/AdsTypes.h"
#include "ads/networks/AdsSplash.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/MainMenuBuilder.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UIAsset.h"

namespace wy {

namespace {

// The splash's elements, by path.
struct SplashView {
    GameObject *splashScreen, *actionScreen, *privacy;
    Image* bar;
    Button *privacyButton, *yearPrev, *yearNext, *yearConfirm;
    Text *yearPrevLabel, *yearNextLabel, *yearSelected, *status;
    // The braces fill the fields by position, so the order here must follow the declarations
    // above. Neighbouring fields often share a type, and a swapped pair such as yearPrev and
    // yearNext would still compile.
    static SplashView Bind(const UIView& v) {
        return {v.Object("SplashScreen"),
                v.Object("ActionScreen"),
                v.Object("SplashScreen/PrivacyPolicy"),
                v.Get<Image>("SplashScreen/BarFrame/Bar"),
                v.Get<Button>("SplashScreen/PrivacyPolicy"),
                v.Get<Button>("ActionScreen/YearPrev"),
                v.Get<Button>("ActionScreen/YearNext"),
                v.Get<Button>("ActionScreen/YearConfirm"),
                v.Get<Text>("ActionScreen/YearPrev/Label"),
                v.Get<Text>("ActionScreen/YearNext/Label"),
                v.Get<Text>("ActionScreen/YearSelected"),
                v.Get<Text>("Status")};
    }
};

}  // namespace

void BuildSplash(const Scene&) {
    EnsurePersistentUI();
    Engine::BuildScope scope;
    auto* canvas = UIAssets::Instantiate("Splash", nullptr);
    const auto v = SplashView::Bind(UIView("Splash", *canvas));

    auto* splashGo = GameObject::Create("AdsSplash");
    auto* splash = splashGo->AddComponent<AdsSplash>();
    // Must be a scene name known to SceneManager; RegisterMenuScenes registers it together with
    // the splash.
    splash->loadSceneName = "MainMenu";
    splash->androidPrivacyPolicyLink = Settings::GetString("privacy.android_url", "");
    splash->iOSPrivacyPolicyLink = Settings::GetString("privacy.ios_url", "");
    // The opening interstitial reports as the splash's own ad type.
    auto* inter = GameObject::Create("OpeningInterstitial", &splashGo->transform())
                      ->AddComponent<AdmobInterstitial>();
    inter->adType = AdType::InterOpen;
    splash->interstitialAd = inter;
    // The rectangle is the network's own view, over the frame at the top of the action screen.
    auto* rect = GameObject::Create("OpeningRectangle", &splashGo->transform())
                     ->AddComponent<AdmobBannerRectangle>();
    rect->adPosition = BannerPos::TopCenter;
    rect->adPositionOffset = {0, -40};
    splash->bannerRectangleAd = rect;

    splash->splashScreen = v.splashScreen;
    splash->actionScreen = v.actionScreen;
    splash->processLoadingImageFill = v.bar;
    splash->textStatus = v.status;
    splash->privacyPolicyGO = v.privacy;
    splash->privacyPolicyButton = v.privacyButton;
    splash->yearPrevButton = v.yearPrev;
    splash->yearPrevButtonContent = v.yearPrevLabel;
    splash->yearNextButton = v.yearNext;
    splash->yearNextButtonContent = v.yearNextLabel;
    splash->yearSelectContent = v.yearSelected;
    splash->yearConfirmButton = v.yearConfirm;
}

void RegisterMenuScenes() {
    // The check lets this run again without registering a second splash, for example when
    // StartMenuScenes follows an earlier registration.
    if (!SceneManager::Has("Splash"))
        SceneManager::Register("Splash", kSplashSceneIndex, BuildSplash);
    RegisterMainMenuScene();
    RegisterGameScene();
}

std::optional<std::string> CheckScreenAssets() {
    try {
        const auto all = UIAssets::List();
        if (all.empty()) return "UI: no screen assets under " + (Resources::Root() / "UI").string();
        // Loads each listed asset, including those that no binding below touches. The first
        // UIAssetError ends the check, so the returned message covers one fault at a time.
        for (const auto& name : all) UIAssets::Load(name);
        SplashView::Bind(UIView("Splash"));
        CheckMenuScreenAssets();
        CheckGameSceneAssets();
    } catch (const UIAssetError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

void StartMenuScenes() {
    // Registration has to come first, because LoadScene refers to the splash by its name.
    RegisterMenuScenes();
    SceneManager::LoadScene("Splash");
}

AdsSplash* FindSplash() {
    return FindObjectOfType<AdsSplash>(true);
}

}  // namespace wy
