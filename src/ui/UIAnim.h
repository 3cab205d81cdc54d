#pragma once
// Show and hide animations of screens and popups: slides from and to the screen edges or
// fades, in real time so they also play while the game is paused.

#include <functional>
#include <string_view>
#include <vector>

#include "core/GameState.h"
#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace wy {

enum class UIAnimStatus : int { IsHide = 0, IsShowing = 1, IsHiding = 2, IsShow = 3 };
enum class AnimType : int { None = 0, SlideIn = 1, SlideOut = 2, FadeIn = 3, FadeOut = 4 };
enum class MovePosition : int {
    ParentPosition = 0,
    TopScreenEdge = 1,
    RightScreenEdge = 2,
    BottomScreenEdge = 3,
    LeftScreenEdge = 4,
};
enum class NavigationType : int { None = 0, Screen = 1, Popup = 2 };

std::string_view Name(UIAnimStatus s);
std::string_view Name(AnimType t);
std::string_view Name(MovePosition p);
std::string_view Name(NavigationType n);

class UIAnim : public Component {
  public:
    using Action = std::function<void()>;

    NavigationType navigation = NavigationType::None;
    bool playWithParent = true;
    bool playAnimAtStart = false;

    Event<UIAnimStatus> OnAnimStatusChanged;

    AnimType animationIn = AnimType::SlideIn;
    Ease easeIn = Ease::OutCubic;
    MovePosition positionStart = MovePosition::BottomScreenEdge;
    float timeAnimationIn = 0.25f;
    float timeDelayIn = 0;
    ActionList onShowStart;
    ActionList onShowCompleted;

    AnimType animationOut = AnimType::SlideOut;
    Ease easeOut = Ease::InCubic;
    MovePosition positionOut = MovePosition::BottomScreenEdge;
    float timeAnimationOut = 0.175f;
    float timeDelayOut = 0;
    ActionList onHideCompleted;

    Ref<RectTransform> rectTransform;
    Ref<CanvasGroup> canvasGroup;
    Action actionOnHideCompleted;
    std::vector<Ref<UIAnim>> listAnimation;

    UIAnimStatus status() const { return _status; }
    void status(UIAnimStatus s);
    bool isAnimation() const {
        return _status == UIAnimStatus::IsShowing || _status == UIAnimStatus::IsHiding;
    }

    void Show(Action actionOnShowStart = {}, Action actionOnShowCompleted = {},
              Action actionOnHideCompleted = {});
    void SetShow() { Show(); }
    void Hide(Action onCompleted = {}, bool force = false);
    void SetHide(bool force) { Hide({}, force); }
    void SetActive(bool active) { gameObject().SetActive(active); }

    void Awake() override;
    void Start() override;

  private:
    // Panels built inactive are shown before their first activation woke them.
    void EnsureInit();
    bool initialized_ = false;
    void CollectChildren();
    void ShowChildren();
    void HideChildren();
    std::string TweenId(const char* what) const;
    // The fade of the canvas group to `alpha`, in place of the running one.
    Tween FadeTween(CanvasGroup* group, float alpha, float duration);
    // The move of the rectangle to `position`.
    Tween MoveTween(Vector2 position, float duration);
    UIAnimStatus _status = UIAnimStatus::IsHide;
    // Bumped by every show and hide, so a superseded animation's completion does nothing.
    int generation_ = 0;
    bool childrenCollected_ = false;
};

class UIAnimManager : public Component {
  public:
    static inline LiveInstance<UIAnimManager> instance;
    static inline Transform* RootTransform = nullptr;
    static inline Ref<RectTransform> RootRectTransform;
    static inline std::vector<Ref<UIAnim>> ScreenList;
    static inline std::vector<Ref<UIAnim>> PopupList;
    static inline Vector2 startAnchoredPosition2D{0, 0};
    static const ClassState classState;

    // The anchored position that puts `rectTransform` at `position`.
    static Vector2 GetPosBy(RectTransform* rectTransform, MovePosition position);
    // Width and height of a rectangle as laid out in its parents.
    static Vector2 SizeOf(const RectTransform& rect);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace wy
