/*
 * Runs the rectangle as a timed full-screen ad. CheckToShow stores the request and starts Show,
 * which fades in the panel, loads a rectangle unless one is ready, and starts Countdown. Countdown
 * unlocks the close button, and Close stops it, hides the ad and reports back once the panel has
 * faded out. Both fades target content, so each kills the other before it starts.
 */
#include "ads/networks/AdmobBannerInterstitial.h"

#include <utility>

#include "ads/AdsManager.h"
#include "platform/Tween.h"

namespace wy {

void AdmobBannerInterstitial::Start() {
    if (content) content->gameObject().SetActive(false);
    if (closeButton) {
        closeButton->gameObject().SetActive(false);
        closeClick_ = closeButton->onClick.Add([this] { Close(); });
    }
}

void AdmobBannerInterstitial::OnDestroy() {
    if (content) Tweens::Kill(content.get());
    AdmobBannerRectangle::OnDestroy();
}

void AdmobBannerInterstitial::Label(const std::string& text) {
    if (timeEnableCloseStatus) timeEnableCloseStatus->text = text;
}

void AdmobBannerInterstitial::CheckToShow(AdCallback onSuccess, const std::string& placement,
                                          const std::string& item, float timeClose) {
    placementName = placement;
    itemName = item;
    // The cast drops fractions: 5.9 counts down from 5, and 0.5 becomes 0, which unlocks the close
    // button without a countdown.
    timeEnableClose = static_cast<int>(timeClose);
    Label(kLoadingText);
    if (closeButton) closeButton->gameObject().SetActive(false);
    onShowSuccess = std::move(onSuccess);
    StartRoutine(Show());
}

Routine AdmobBannerInterstitial::Show() {
    countdownEnded_ = false;
    if (content) {
        // A fade-out left over from Close would otherwise keep pulling alpha to 0 and then hide
        // the panel.
        Tweens::Kill(content.get());
        content->alpha = 0;
        content->gameObject().SetActive(true);
        Ref<CanvasGroup> group = content;
        Tweens::To([group] { return group ? group->alpha : 1.0f; },
                   [group](float a) {
                       if (group) group->alpha = a;
                   },
                   1.0f, 0.25f)
            .SetUpdate(true)
            .SetTarget(content.get());
    }
    if (isCanShowAd()) {
        co_await Seconds(0.5);
    } else {
        co_await LoadAd(nullptr, "default", "default", 5);
    }
    ShowAdAndCountdownToClose();
    status(AdEvent::Show);
    AdsManager::PauseApp(true);
}

void AdmobBannerInterstitial::ShowAdAndCountdownToClose() {
    Label(kLoadingText);
    ShowAd();
    // Two countdowns would write to the same label, and the older one would unlock the button too
    // early.
    if (countdown_) StopRoutine(countdown_);
    countdownEnded_ = false;
    countdown_ = StartRoutine(Countdown());
}

Routine AdmobBannerInterstitial::Countdown() {
    // From 3 the label reads "3 seconds remaining", "2 seconds remaining", then the thanks text
    // for the last second. The wait is in real seconds because Show pauses the game meanwhile.
    for (int count = timeEnableClose; count > 0; --count) {
        Label(count <= 1 ? std::string(kThanksText) : std::to_string(count) + kRemainingSuffix);
        co_await RealSeconds(1);
    }
    Label(kThanksText);
    countdownEnded_ = true;
    status(AdEvent::ShowSuccess);
    if (closeButton) closeButton->gameObject().SetActive(true);
}

void AdmobBannerInterstitial::Close() {
    // The rectangle's own impression also reads ShowSuccess, so the countdown keeps its flag.
    const bool ended = countdownEnded_;
    if (countdown_) StopRoutine(countdown_);
    countdown_ = {};
    HideAd();
    // ended is captured by value because this runs after the fade, when a new Show may have reset
    // countdownEnded_.
    auto finish = [self = Ref<AdmobBannerInterstitial>(this), ended] {
        if (!self) return;
        AdsManager::PauseApp(false);
        if (auto cb = std::exchange(self->onShowSuccess, nullptr))
            cb(ended ? AdEvent::ShowSuccess : AdEvent::Close, AdType::InterBanner);
        if (self->content) self->content->gameObject().SetActive(false);
    };
    // With no panel there is no fade to call finish, and the game would stay paused.
    if (!content) {
        finish();
        return;
    }
    Tweens::Kill(content.get());
    Ref<CanvasGroup> group = content;
    Tweens::To([group] { return group ? group->alpha : 0.0f; },
               [group](float a) {
                   if (group) group->alpha = a;
               },
               0.0f, 0.125f)
        .SetUpdate(true)
        .SetTarget(content.get())
        .OnComplete(finish);
}

}  // namespace wy
