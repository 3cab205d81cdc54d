/*
 * Shows and hides interface panels by tweening their alpha or their anchored position. A panel
 * goes from IsHide through IsShowing to IsShow, and back through IsHiding; Show starts only from
 * IsHide, while Hide may cut a running show short. Each accepted call raises generation_, and
 * callbacks holding an older number do nothing. Children marked to play with their parent appear
 * once it has finished showing and leave as it starts to hide. UIAnimManager holds what the panels
 * share: the root rectangle that off-screen positions are computed from, and the lists that keep
 * two panels of one kind from animating in together.
 */
#include "ui/UIAnim.h"

#include <memory>
#include <stdexcept>

#include "platform/Log.h"

namespace wy {

// Puts the shared fields back to their empty state; instance is not among them.
const ClassState UIAnimManager::classState([] {
    RootTransform = nullptr;
    RootRectTransform.reset();
    ScreenList.clear();
    PopupList.clear();
    startAnchoredPosition2D = {0, 0};
});

// A value outside the enumeration gives an empty name. The views point at string literals, so they
// stay valid.
std::string_view Name(UIAnimStatus s) {
    switch (s) {
        case UIAnimStatus::IsHide:
            return "IsHide";
        case UIAnimStatus::IsShowing:
            return "IsShowing";
        case UIAnimStatus::IsHiding:
            return "IsHiding";
        case UIAnimStatus::IsShow:
            return "IsShow";
    }
    return "";
}

std::string_view Name(AnimType t) {
    switch (t) {
        case AnimType::None:
            return "None";
        case AnimType::SlideIn:
            return "SlideIn";
        case AnimType::SlideOut:
            return "SlideOut";
        case AnimType::FadeIn:
            return "FadeIn";
        case AnimType::FadeOut:
            return "FadeOut";
    }
    return "";
}

std::string_view Name(MovePosition p) {
    switch (p) {
        case MovePosition::ParentPosition:
            return "ParentPosition";
        case MovePosition::TopScreenEdge:
            return "TopScreenEdge";
        case MovePosition::RightScreenEdge:
            return "RightScreenEdge";
        case MovePosition::BottomScreenEdge:
            return "BottomScreenEdge";
        case MovePosition::LeftScreenEdge:
            return "LeftScreenEdge";
    }
    return "";
}

std::string_view Name(NavigationType n) {
    switch (n) {
        case NavigationType::None:
            return "None";
        case NavigationType::Screen:
            return "Screen";
        case NavigationType::Popup:
            return "Popup";
    }
    return "";
}

// The new value is stored before listeners are told, so one that reads the status sees the new
// one. Setting the same status again raises no event.
void UIAnim::status(UIAnimStatus s) {
    if (s == _status) return;
    _status = s;
    OnAnimStatusChanged.Invoke(s);
}

void UIAnim::Awake() {
    EnsureInit();
}

// Show and Hide call this too, so a panel can be used before its Awake. The flag is set first, so
// a listener that calls back in does not repeat the work. Once a canvas group is present, found or
// added, Show and Hide fade instead of moving, whatever the animation types say.
void UIAnim::EnsureInit() {
    if (initialized_) return;
    initialized_ = true;
    if (!rectTransform) rectTransform = GetComponent<RectTransform>();
    if (!rectTransform) rectTransform = gameObject().AddComponent<RectTransform>();
    if (!canvasGroup) canvasGroup = GetComponent<CanvasGroup>();
    if ((animationIn == AnimType::FadeIn || animationOut == AnimType::FadeOut) && !canvasGroup)
        canvasGroup = gameObject().AddComponent<CanvasGroup>();
    status(UIAnimStatus::IsHide);
}

void UIAnim::Start() {
    if (playAnimAtStart) {
        Show();
    } else if (_status == UIAnimStatus::IsHide) {
        // A panel already asked to show before its first frame stays up.
        SetActive(false);
    }
}

// The object's address keeps ids of different panels apart, so ending one panel's tween leaves the
// others running.
std::string UIAnim::TweenId(const char* what) const {
    return std::string("UIAnim.") + what + "." + std::to_string(reinterpret_cast<uintptr_t>(this));
}

// Ends the panel's earlier fade first; callers have raised generation_ by then, so callbacks of
// the old fade count as outdated. If the group disappears midway, the getter reports the target
// alpha and the setter does nothing.
Tween UIAnim::FadeTween(CanvasGroup* group, float alpha, float duration) {
    Tweens::Kill(TweenId("fade"), true);
    Ref<CanvasGroup> g(group);
    return Tweens::To([g, alpha] { return g ? g->alpha : alpha; },
                      [g](float a) {
                          if (g) g->alpha = a;
                      },
                      alpha, duration)
        .SetId(TweenId("fade"));
}

// Does not end an earlier move itself; Show and Hide do that before calling it.
Tween UIAnim::MoveTween(Vector2 position, float duration) {
    Ref<RectTransform> r = rectTransform;
    return Tweens::To(
               [r] {
                   return r ? Vector3{r->anchoredPosition.x, r->anchoredPosition.y, 0} : Vector3{};
               },
               [r](Vector3 p) {
                   if (r) r->anchoredPosition = {p.x, p.y};
               },
               Vector3{position.x, position.y, 0}, duration)
        .SetId(TweenId("move"));
}

// Refused, with a warning, unless the panel is hidden and no other panel in its navigation list is
// still animating in; one already fully shown does not block it. None of the callbacks passed to a
// refused call are run or kept.
void UIAnim::Show(Action actionOnShowStart, Action actionOnShowCompleted,
                  Action actionOnHideCompletedNext) {
    EnsureInit();
    bool refused = _status != UIAnimStatus::IsHide;
    if (!refused && navigation != NavigationType::None) {
        auto& list = navigation == NavigationType::Popup ? UIAnimManager::PopupList
                                                         : UIAnimManager::ScreenList;
        for (auto& other : list)
            if (other && other.get() != this && other->status() == UIAnimStatus::IsShowing)
                refused = true;
    }
    if (refused) {
        Log::Warning(gameObject().name + " Show " + std::string(Name(_status)));
        return;
    }
    status(UIAnimStatus::IsShowing);
    if (navigation != NavigationType::None) {
        auto& list = navigation == NavigationType::Popup ? UIAnimManager::PopupList
                                                         : UIAnimManager::ScreenList;
        bool known = false;
        // Hiding does not remove a panel from the list, so a second show must not add it twice.
        for (auto& other : list) known = known || other.get() == this;
        if (!known) list.push_back(this);
    }
    // Set before activating, so the panel cannot appear for a moment at its old alpha.
    if (canvasGroup) canvasGroup->alpha = 0;
    SetActive(true);
    // Raised before the old tweens are ended, so their callbacks already find themselves outdated.
    const int gen = ++generation_;
    Tweens::Kill(TweenId("move"), true);
    // Applies to fading panels too, which stay at this position; a moving one travels from here to
    // (0, 0).
    rectTransform->anchoredPosition = UIAnimManager::GetPosBy(rectTransform.get(), positionStart);

    // Shared by all copies of onStart, so the start actions run once whether the direct call, an
    // update or the completion comes first.
    auto started = std::make_shared<bool>(false);
    Ref<UIAnim> self(this);
    auto onStart = [self, started, gen, actionOnShowStart] {
        if (*started || !self || self->generation_ != gen) return;
        *started = true;
        if (actionOnShowStart) actionOnShowStart();
        self->onShowStart.Invoke();
    };
    auto onEnd = [self, gen, onStart, actionOnShowCompleted] {
        if (!self || self->generation_ != gen) return;
        // Makes sure the start actions come before the completion ones even if the tween ends
        // without an update.
        onStart();
        self->ShowChildren();
        self->status(UIAnimStatus::IsShow);
        if (actionOnShowCompleted) actionOnShowCompleted();
        self->onShowCompleted.Invoke();
    };
    Tween tween = canvasGroup ? FadeTween(canvasGroup.get(), 1.0f, timeAnimationIn)
                              : MoveTween({0, 0}, timeAnimationIn);
    tween.SetDelay(timeDelayIn).SetEase(easeIn).SetUpdate(true).SetTarget(this);
    tween.OnUpdate(onStart).OnComplete(onEnd);
    // Without a delay the start actions run before Show returns; otherwise they wait for the
    // tween.
    if (timeDelayIn <= 0) onStart();
    // Kept for the next completed hide, replacing any earlier one even when empty.
    actionOnHideCompleted = std::move(actionOnHideCompletedNext);
}

// Ignored, without calling onCompleted, when the panel is already hidden or hiding, unless forced.
// Called during a show, it outdates that show's callbacks, so the completion actions of the show
// never run.
void UIAnim::Hide(Action onCompleted, bool force) {
    EnsureInit();
    if ((_status == UIAnimStatus::IsHide || _status == UIAnimStatus::IsHiding) && !force) return;
    status(UIAnimStatus::IsHiding);
    const int gen = ++generation_;
    auto started = std::make_shared<bool>(false);
    Ref<UIAnim> self(this);
    auto onStart = [self, started, gen] {
        if (*started || !self || self->generation_ != gen) return;
        *started = true;
        self->HideChildren();
    };
    auto onEnd = [self, gen, onStart, onCompleted] {
        if (!self || self->generation_ != gen) return;
        onStart();
        self->status(UIAnimStatus::IsHide);
        // Taken out before it is called, so a new Show made inside it can store its own action
        // without losing it.
        auto once = std::move(self->actionOnHideCompleted);
        self->actionOnHideCompleted = nullptr;
        if (once) once();
        self->onHideCompleted.Invoke();
        if (onCompleted) onCompleted();
        // A callback above may have shown the panel again, which raises generation_; then it must
        // stay active.
        if (self && self->generation_ == gen) self->SetActive(false);
    };
    Tween tween;
    if (auto* cg = canvasGroup.get()) {
        tween = FadeTween(cg, 0.0f, timeAnimationOut);
    } else {
        Tweens::Kill(TweenId("move"), true);
        tween =
            MoveTween(UIAnimManager::GetPosBy(rectTransform.get(), positionOut), timeAnimationOut);
    }
    tween.SetDelay(timeDelayOut).SetEase(easeOut).SetUpdate(true).SetTarget(this);
    tween.OnUpdate(onStart).OnComplete(onEnd);
    if (timeDelayOut <= 0) onStart();
}

// Looks at direct children only. A list that found something is kept, so children added later are
// not picked up; an empty result is looked up again next time.
void UIAnim::CollectChildren() {
    if (childrenCollected_) return;
    listAnimation.clear();
    for (auto* child : transform().children()) {
        auto* a = child->gameObject().GetComponent<UIAnim>();
        if (a && a->playWithParent) listAnimation.push_back(a);
    }
    childrenCollected_ = !listAnimation.empty();
}

void UIAnim::ShowChildren() {
    CollectChildren();
    // Works on a copy, because a child's handlers could change the list during the loop.
    auto list = listAnimation;
    for (auto& a : list)
        if (a) a->Show();
}

void UIAnim::HideChildren() {
    CollectChildren();
    auto list = listAnimation;
    for (auto& a : list)
        if (a) a->Hide({}, false);
}

// Resolves sizes from the top ancestor down, since each rectangle's size depends on its parent's.
// The chain ends at a parent without a rectangle, which counts as size zero.
Vector2 UIAnimManager::SizeOf(const RectTransform& rect) {
    Vector2 parentSize{0, 0};
    if (auto* p = rect.transform().parent()) {
        if (auto* pr = p->gameObject().GetComponent<RectTransform>()) parentSize = SizeOf(*pr);
    }
    return rect.RectSize(parentSize);
}

// Gives the anchored position that puts a panel just outside a screen edge, measured from the
// root's centre. For a 1920 by 1080 root and a 400 by 300 panel with its pivot in the middle, w is
// 200 + 960 = 1160 and h is 150 + 540 = 690. The other axis keeps the shared start position. A
// missing rectangle is logged and gives (0, 0).
Vector2 UIAnimManager::GetPosBy(RectTransform* rt, MovePosition position) {
    try {
        if (!RootRectTransform && instance)
            RootRectTransform = instance->GetComponent<RectTransform>();
        if (!rt) throw std::invalid_argument("no rectangle");
        RectTransform* root = RootRectTransform.get();
        const Vector2 rootSize = root ? SizeOf(*root) : Vector2{0, 0};
        const Vector2 size = SizeOf(*rt);
        const float w = size.x * rt->pivot.x + rootSize.x * 0.5f;
        const float h = size.y * rt->pivot.y + rootSize.y * 0.5f;
        switch (position) {
            case MovePosition::TopScreenEdge:
                return {startAnchoredPosition2D.x, h};
            case MovePosition::BottomScreenEdge:
                return {startAnchoredPosition2D.x, -h};
            case MovePosition::RightScreenEdge:
                return {w, startAnchoredPosition2D.y};
            case MovePosition::LeftScreenEdge:
                return {-w, startAnchoredPosition2D.y};
            case MovePosition::ParentPosition:
                return root ? root->anchoredPosition : Vector2{0, 0};
        }
        Log::Warning(
            "[UIAnimaion] This should not happen! DoMoveIn in UIAnimator went to the default "
            "setting!");
        return {0, 0};
    } catch (const std::exception& e) {
        Log::Error("[UIAnimaion] GetPosition: " + (rt ? rt->gameObject().name : std::string()) +
                   " " + e.what() + "\n");
        return {0, 0};
    }
}

void UIAnimManager::Awake() {
    // The newcomer takes over and the manager it replaces goes.
    if (auto* old = instance.Replace(this)) {
        Destroy(&old->gameObject());
        // These still refer to the old manager; left set, the check below would keep them.
        RootTransform = nullptr;
        RootRectTransform.reset();
    }
    if (!RootTransform || !RootRectTransform) {
        RootTransform = &transform();
        RootRectTransform = GetComponent<RectTransform>();
        if (!RootRectTransform) RootRectTransform = gameObject().AddComponent<RectTransform>();
    }
}

// A replaced manager must not clear the root its successor has set, so this acts only when it is
// still the current one or there is none.
void UIAnimManager::OnDestroy() {
    if (instance == this || !instance) {
        RootTransform = nullptr;
        RootRectTransform.reset();
    }
}

}  // namespace wy
