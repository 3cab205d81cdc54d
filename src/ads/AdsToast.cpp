/*
 * Shows one message at a time on a single toast object, fading it in, counting its time down and
 * fading it out. Static requests are queued to the game thread, where Show starts ShowSequence,
 * which in turn starts AutoHide, which ends in Hide. The two routine ids let a newer request stop
 * the routines of an older one, and elapsedTime is shared between both routines. Awake must have
 * run on a toast before requests can reach it; until then they are only logged.
 */
#include "ads/AdsToast.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

AdsToast* AdsToast::instance() {
    return instance_.get();
}

// Completes whichever references were left unset. The order matters: the transform comes from
// content or else from the first child, and only then can content and its canvas group be derived
// from it.
void AdsToast::Awake() {
    instance_.Replace(this);
    if (!contentTransform && content) contentTransform = &content->transform();
    if (!contentTransform) contentTransform = transform().GetChild(0);
    if (!content && contentTransform) content = &contentTransform->gameObject();
    if (!canvasGroup && content) canvasGroup = content->GetComponent<CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    if (content) content->SetActive(false);
    if (loadingImage) loadingImage->FillAmount(0);
}

AdsToast* AdsToast::Create(Transform* parent) {
    Engine::BuildScope scope;
    auto* root = GameObject::Create("AdsToast", parent);
    auto* box = GameObject::Create("Content", &root->transform());
    auto* group = box->AddComponent<CanvasGroup>();
    auto* text = GameObject::Create("Message", &box->transform())->AddComponent<Text>();
    auto* ring = GameObject::Create("Loading", &box->transform());
    auto* fill = ring->AddComponent<Image>();
    fill->type = Image::Type::Filled;
    auto* toast = root->AddComponent<AdsToast>();
    toast->content = box;
    toast->contentTransform = &box->transform();
    toast->canvasGroup = group;
    toast->message = text;
    toast->loadingObject = ring;
    toast->loadingImage = fill;
    return toast;
}

void AdsToast::ShowNotice(const std::string& text, float durationAutoHide) {
    Request(text, durationAutoHide, false);
}

void AdsToast::ShowLoading(const std::string& text, float durationAutoHide) {
    Request(text, durationAutoHide, true);
}

// Any thread: the toast is touched only on the game thread, through the dispatcher.
void AdsToast::Request(const std::string& text, float duration, bool loading) {
    auto run = [text, duration, loading] {
        // Looked up when the queued action runs, not when it was requested, since the toast may
        // have been replaced or destroyed in between.
        auto* toast = instance();
        if (!toast) {
            Log::Warning("AdsToast NULL");
            return;
        }
        toast->Show(text, duration, loading);
    };
    try {
        // Only the game thread goes through Ensure. Other threads use Instance, and if that
        // throws, the request is lost with a log line instead of failing the caller.
        if (Engine::IsMainThread())
            MainThreadDispatcher::Ensure().Enqueue(std::function<void()>(run));
        else
            MainThreadDispatcher::Instance().Enqueue(std::function<void()>(run));
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

void AdsToast::Show(std::string text, float duration, bool loading) {
    if (loadingObject) loadingObject->SetActive(loading);
    // A hide still fading out must not switch the new toast off when it ends.
    if (canvasGroup) Tweens::Kill(canvasGroup.get());
    // The newest request wins: a sequence still waiting for its frame is stopped before its text
    // appears.
    if (showId_) StopRoutine(showId_);
    showId_ = StartRoutine(ShowSequence(std::move(text), duration));
}

Routine AdsToast::ShowSequence(std::string text, float duration) {
    // Despite its name this is the time left, counted down by AutoHide. An earlier countdown still
    // running carries on with this new value until it is replaced below.
    elapsedTime = duration;
    co_await EndOfFrame();
    while (!Engine::IsRunning()) {
        Log::Warning(name() + " ------------------------------------------ WaitToShow: False");
        co_await EndOfFrame();
    }
    // Must come before the text is set, because a message inside inactive content is not active in
    // the hierarchy and would be skipped.
    if (content) content->SetActive(true);
    try {
        if (message && message->gameObject().activeInHierarchy()) message->text = text;
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
    co_await EndOfFrame();
    if (canvasGroup) {
        Tweens::Kill(canvasGroup.get());
        CanvasGroup* group = canvasGroup.get();
        Tweens::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1,
                   0.25f)
            .SetTarget(group)
            .SetUpdate(true);
    }
    if (autoHideId_) StopRoutine(autoHideId_);
    autoHideId_ = StartRoutine(AutoHide());
    showId_ = {};
}

// Counts down in unscaled time, so a toast also ends while the time scale is 0. The ring grows by
// dt over the time left, faster towards the end: with 2 s left and a frame of 0.5 s, 1.5 s remain
// and the fill gains 0.5 / 1.5, about 0.33.
Routine AdsToast::AutoHide() {
    for (;;) {
        co_await NextFrame();
        if (elapsedTime <= 0) break;
        float dt = Time::unscaledDeltaTime();
        elapsedTime -= dt;
        // Checked again after the subtraction so that the division below never sees zero or a
        // negative time.
        if (elapsedTime <= 0) break;
        if (loadingObject && loadingObject->activeInHierarchy() && loadingImage)
            loadingImage->FillAmount(loadingImage->fillAmount + dt / elapsedTime);
    }
    autoHideId_ = {};
    Hide();
}

void AdsToast::HideLoading() {
    auto run = [] {
        auto* toast = instance();
        if (!toast) {
            Log::Warning("AdsToast NULL");
            return;
        }
        // Also cancels a show that has not appeared yet. The stored ids are cleared with it, as
        // they now name stopped routines. Plain notices are hidden too, not just loading ones.
        toast->StopAllRoutines();
        toast->showId_ = {};
        toast->autoHideId_ = {};
        toast->Hide();
    };
    MainThreadDispatcher::RunOnMainThread(std::move(run), "");
}

void AdsToast::Hide() {
    if (!content || !content->activeSelf()) return;
    // Holds a Ref and checks it, because the fade may complete after the toast is gone. Emptying
    // the ring here lets the next loading toast start from zero.
    auto finish = [self = Ref<AdsToast>(this)] {
        auto* toast = self.get();
        if (!toast) return;
        if (toast->loadingObject && toast->loadingObject->activeSelf() && toast->loadingImage) {
            Tweens::Kill(toast->loadingImage.get());
            toast->loadingImage->FillAmount(0);
        }
        if (toast->content) toast->content->SetActive(false);
    };
    // With no canvas group there is nothing to fade, so the content is switched off at once.
    if (!canvasGroup) {
        finish();
        return;
    }
    CanvasGroup* group = canvasGroup.get();
    Tweens::Kill(group, true);
    Tweens::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0, 0.125f)
        .SetTarget(group)
        .SetUpdate(true)
        .OnComplete(finish);
}

}  // namespace wy
