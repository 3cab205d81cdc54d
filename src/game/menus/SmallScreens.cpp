/*
 * Drives the loading screen, the settings and language popups, the first-run language prompt and
 * the dashboard keys. UILoading::Show plays the panel's show animation, then SetProcess fills the
 * bar and calls the caller's callback, which can start a scene change. When the new scene has
 * loaded, the handler bound in UIInstance::Awake calls UILoading::Hide, which completes the bar
 * and hides the panel. The language buttons pass their choice to the popup, which asks
 * Localization to switch and redraws the ticks from the language then in force.
 */
#include "game/menus/SmallScreens.h"

#include "audio/SoundManager.h"
#include "game/menus/MenuServices.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"

namespace wy {

// The rotation index is static and outlives any one loading screen, so its return to the first
// background is registered here.
const ClassState UILoading::classState([] { indexSprite = 0; });

void UIInstance::Awake() {
    instance.Replace(this);
    DontDestroyOnLoad(&gameObject());
    // A scene change from a menu button ends behind the loading screen; the new scene is up.
    sceneLoaded_ = SceneManager::sceneLoaded().Add([](const Scene&) { UILoading::Hide(); });
}

void UILoading::Awake() {
    instance.Replace(this);
    if (!anim) anim = GetComponent<UIAnim>();
}

// Stops a running fill together with the callback waiting at its end, so a fill that is replaced
// never calls its onDone. The wait that Show starts on the persistent root is not one of this
// component's routines.
void UILoading::StopWork() {
    StopAllRoutines();
    if (imageFill) Tweens::Kill(imageFill.get());
}

// Turns false as soon as the hide animation begins, so a second Hide during it returns early. A
// true result also means that anim is set, which Hide relies on.
bool UILoading::IsShown() {
    auto* l = instance.get();
    return l && l->anim && l->anim->status() != UIAnimStatus::IsHide &&
           l->anim->status() != UIAnimStatus::IsHiding;
}

std::string UILoading::TipTrick() {
    auto* l = instance.get();
    if (!l || l->tipTricks.empty()) return "";
    return l->tipTricks[Random::Range(0, static_cast<int>(l->tipTricks.size()))];
}

void UILoading::Show(Action onDone, float value, const std::string& statusText) {
    auto* l = instance.get();
    if (!l) return;
    if (l->anim && l->anim->isAnimation()) {
        // Still coming in or going out: show once it has settled. The persistent root runs the
        // wait, since the screen's own object goes inactive at the end of a hide.
        Component* owner = UIInstance::instance
                               ? static_cast<Component*>(UIInstance::instance.get())
                               : static_cast<Component*>(l);
        owner->StartRoutine(l->ShowWhenSettled(std::move(onDone), value, statusText));
        return;
    }
    if (!l->sprites.empty()) {
        // Wraps before use, so the index stays valid even if this screen has fewer sprites than
        // the last one. With three sprites the shows use 0, 1, 2, and then 3 wraps to 0.
        indexSprite %= static_cast<int>(l->sprites.size());
        if (l->imageBackground) l->imageBackground->sprite = l->sprites[indexSprite];
        ++indexSprite;
    }
    l->StopWork();
    if (l->imageFill) l->imageFill->FillAmount(0);
    // The tip is chosen here and handed on to SetProcess, which draws one itself only when it gets
    // no text.
    std::string text = statusText.empty() ? TipTrick() : statusText;
    // Without a panel animation the show ends here and onDone is not called.
    if (!l->anim) return;
    // Already up (two scene changes in a row): the panel refuses a second show, so it is
    // set back to hidden where it stands and the show plays again with the new background.
    if (l->anim->status() == UIAnimStatus::IsShow) l->anim->status(UIAnimStatus::IsHide);
    l->anim->Show({}, [onDone, value, text] { SetProcess(onDone, value, text); });
}

void UILoading::SetProcess(Action onDone, float value, const std::string& statusText) {
    auto* l = instance.get();
    if (!l) return;
    l->StopWork();
    std::string text = statusText.empty() ? TipTrick() : statusText;
    if (l->status) l->status->text = text;
    // The same value is both the target and the duration: 0.8 fills the bar to 80% in 0.8 seconds.
    l->StartRoutine(l->Fill(value, value, std::move(onDone)));
}

void UILoading::Hide() {
    auto* l = instance.get();
    if (!l || !IsShown()) return;
    l->StopWork();
    // A full bar hides at once. Otherwise the rest is filled in half a second first, so the player
    // sees it complete.
    if (l->imageFill && l->imageFill->fillAmount >= 1) {
        l->anim->Hide();
        return;
    }
    Ref<UILoading> self(l);
    l->StartRoutine(l->Fill(1, 0.5f, [self] {
        if (self && self->anim) self->anim->Hide();
    }));
}

// Takes the callback and the text by value, because the routine is still waiting after Show has
// returned and its caller's string may be gone.
Routine UILoading::ShowWhenSettled(Action onDone, float value, std::string statusText) {
    co_await Until([this] { return !anim || !anim->isAnimation(); });
    Show(std::move(onDone), value, statusText);
}

// The bar fills in real time: scene changes start from paused screens too.
Routine UILoading::Fill(float to, float seconds, Action then) {
    Image* bar = imageFill.get();
    const float from = bar ? bar->fillAmount : 0.0f;
    float t = 0;
    while (t < seconds) {
        co_await NextFrame();
        t += Time::unscaledDeltaTime();
        // Interpolates from the fill at the start. Going from 0.8 to 1 in 0.5 seconds, it stands
        // at 0.9 after 0.25 seconds. The clamp keeps a long last frame from overshooting.
        if (imageFill) imageFill->FillAmount(from + (to - from) * std::min(1.0f, t / seconds));
    }
    // Sets the exact target. With a duration of 0 the loop and its division are skipped, and the
    // bar jumps straight here.
    if (imageFill) imageFill->FillAmount(to);
    if (then) then();
}

void UISettingControler::OnEnable() {
    MenuServices::Get().ShowBannerRectangle(24, 0);
    if (btnClose)
        clicks_.push_back(btnClose->onClick.Add(this, &UISettingControler::ListenerClose));
    if (btnLanguage)
        clicks_.push_back(btnLanguage->onClick.Add(this, &UISettingControler::ListenerLanguage));
}

void UISettingControler::OnDisable() {
    // Pairs with the banner request in OnEnable, so the rectangle does not stay up after the
    // screen closes.
    MenuServices::Get().HideBannerRectangle();
    clicks_.clear();
}

void UISettingControler::ListenerClose() {
    SoundManager::PlayButonClick();
    if (auto* a = GetComponent<UIAnim>()) {
        a->Hide();
    } else {
        gameObject().SetActive(false);
    }
}

void UISettingControler::ListenerLanguage() {
    SoundManager::PlayButonClick();
    if (languagePopup) languagePopup->Show();
}

// These strings are compared with Localization::CurrentLanguage() and passed back to it, so they
// must match the names it uses exactly.
std::string_view Name(ELanguage l) {
    switch (l) {
        case ELanguage::None:
            return "None";
        case ELanguage::English:
            return "English";
        case ELanguage::French:
            return "French";
        case ELanguage::Japanese:
            return "Japanese";
        case ELanguage::Spanish:
            return "Spanish";
    }
    return "";
}

void SelectLanguageBtn::Start() {
    if (!btn) btn = GetComponent<Button>();
    if (btn) click_ = btn->onClick.Add(this, &SelectLanguageBtn::SelectLanguage);
}

void SelectLanguageBtn::SelectLanguage() {
    SoundManager::PlayButonClick();
    if (popup) popup->SetLanguage(language);
}

void SelectLanguageBtn::SetTickIcon(bool on) {
    if (tickIcon) tickIcon->sprite = on ? tickOn : tickOff;
}

void PopupSelectLanguageController::OnEnable() {
    MenuServices::Get().ShowBannerRectangle(24, 0);
    if (btnClose)
        close_ = btnClose->onClick.Add(this, &PopupSelectLanguageController::ListenerClose);
}

void PopupSelectLanguageController::OnDisable() {
    MenuServices::Get().HideBannerRectangle();
    close_.Disconnect();
}

void PopupSelectLanguageController::ListenerClose() {
    SoundManager::PlayButonClick();
    if (auto* a = GetComponent<UIAnim>()) {
        a->Hide();
    } else {
        gameObject().SetActive(false);
    }
}

void PopupSelectLanguageController::Start() {
    const std::string current = Localization::CurrentLanguage();
    for (auto& b : buttons) {
        if (b && Name(b->language) == current) {
            SetLanguage(b->language);
            break;
        }
    }
    // Covers the case where no button matches the current language, in which SetLanguage was not
    // called and the ticks would keep their initial look.
    RefreshTicks();
}

void PopupSelectLanguageController::SetLanguage(ELanguage l) {
    // A refused language leaves the ticks as they were.
    if (!Localization::CurrentLanguage(std::string(Name(l)))) return;
    RefreshTicks();
}

// Reads the language back from Localization instead of remembering the last click, so the tick
// shows what is really in force.
void PopupSelectLanguageController::RefreshTicks() {
    const std::string current = Localization::CurrentLanguage();
    for (auto& b : buttons)
        if (b) b->SetTickIcon(Name(b->language) == current);
}

void ShowLocallizationFirstTime::Start() {
    if (PlayerPrefs::GetInt(kPrefKey, 0) != 0) return;
    if (auto* go = settingLocalizationTf.get()) {
        if (auto* a = go->GetComponent<UIAnim>()) {
            a->Show();
        } else {
            go->SetActive(true);
        }
    }
    // Recorded when the prompt is shown, not when a language is chosen, so closing it without a
    // choice does not bring it back on the next start.
    PlayerPrefs::SetInt(kPrefKey, 1);
    PlayerPrefs::Save();
}

void HideUIControler::HideUI() {
    const bool was = isHide;
    isHide = !isHide;
    if (dashboardDisplay) dashboardDisplay(was ? 3 : 0);
}

void HideUIControler::Update() {
    // Acts on the press only, so holding the key does not flip the display again and again.
    if (Input::GetKeyDown(KeyCode::P)) HideUI();
    if (Input::GetKeyDown(KeyCode::L) && changeCamera) changeCamera();
}

}  // namespace wy
