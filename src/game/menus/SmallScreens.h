/*
 * Declares components that reach each other through two static instances and through references
 * set from outside. UIInstance keeps the shared panels and the UI camera across scene loads, and
 * its scene-loaded handler closes UILoading. UILoading is used through static calls that act on
 * its current instance and do nothing when there is none. The language popup and its buttons refer
 * to each other, so a click goes from button to popup and the tick comes back.
 */
#pragma once
// The small pieces around the menu: the persistent holder of shared panels, the loading
// screen, the settings screen, the language popup and the dashboard switch.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ClassState.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"
#include "ui/UIAnim.h"

namespace wy {

class UIInstance : public Component {
  public:
    static inline LiveInstance<UIInstance> instance;
    Ref<UIAnim> MainMenuUI;
    Ref<UIAnim> selectLevelUI;
    Ref<UIAnim> rewardVehicle;
    Ref<Camera> cameraUI;
    void Awake() override;

  private:
    // Held as a member so that the subscription lasts as long as this object.
    Connection sceneLoaded_;
};

class UILoading : public Component {
  public:
    using Action = std::function<void()>;
    static inline LiveInstance<UILoading> instance;
    // Next background to show. Static, so the rotation carries on when the screen is replaced.
    static inline int indexSprite = 0;
    static const ClassState classState;
    Ref<UIAnim> anim;
    Ref<Image> imageFill;
    Ref<Image> imageBackground;
    std::vector<std::string> sprites;
    Ref<Text> status;
    std::vector<std::string> tipTricks;

    // value is the bar's target fill and also the seconds taken to reach it. onDone runs when that
    // fill ends, and is dropped if a later Show, SetProcess or Hide stops the fill first. An empty
    // status shows a random tip.
    static void Show(Action onDone, float value, const std::string& status);
    static void SetProcess(Action onDone, float value, const std::string& status);
    static void Hide();
    static std::string TipTrick();
    // True from a Show until the hide has finished.
    static bool IsShown();

    void Awake() override;

  private:
    void StopWork();
    // Moves the bar from its present fill to the target, then calls the callback if there is one.
    Routine Fill(float to, float seconds, Action then);
    Routine ShowWhenSettled(Action onDone, float value, std::string status);
};

class UISettingControler : public Component {
  public:
    Ref<Toggle> soundToggle;
    Ref<Toggle> musicToggle;
    Ref<Button> btnClose;
    Ref<Button> btnLanguage;
    Ref<UIAnim> languagePopup;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ListenerClose();
    void ListenerLanguage();
    std::vector<Connection> clicks_;
};

// A new language also needs a case in Name(), which otherwise returns an empty name for it.
enum class ELanguage : int { None = 0, English = 1, French = 2, Japanese = 3, Spanish = 4 };
std::string_view Name(ELanguage l);

class PopupSelectLanguageController;

class SelectLanguageBtn : public Component {
  public:
    Ref<Image> tickIcon;
    ELanguage language = ELanguage::English;
    std::string tickOn = "ui/tick_on";
    std::string tickOff = "ui/tick_off";
    Ref<PopupSelectLanguageController> popup;
    // Optional: Start looks for a Button on the same object when this is not set.
    Ref<Button> btn;
    void Start() override;
    void SelectLanguage();
    void SetTickIcon(bool on);

  private:
    Connection click_;
};

class PopupSelectLanguageController : public Component {
  public:
    // The ticks are refreshed over this list, so a button missing from it can still change the
    // language but never gets its tick updated.
    std::vector<Ref<SelectLanguageBtn>> buttons;
    Ref<Button> btnClose;
    void SetLanguage(ELanguage l);
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void RefreshTicks();
    void ListenerClose();
    Connection close_;
};

class ShowLocallizationFirstTime : public Component {
  public:
    // Holds 0 or nothing until the prompt has been shown once, then 1.
    static constexpr const char* kPrefKey = "FIRST_TIME_LOCALIZATION";
    Ref<GameObject> settingLocalizationTf;
    void Start() override;
};

// Flips the driving dashboard between full (0) and off (3); P flips it, L changes the camera.
class HideUIControler : public Component {
  public:
    bool isHide = false;
    std::function<void(int mode)> dashboardDisplay;
    std::function<void()> changeCamera;
    void HideUI();
    void Update() override;
};

}  // namespace wy
