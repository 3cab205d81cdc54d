#pragma once
// The one on-screen notice of the ad layer ("Time to show ADs... please wait!", "Video not
// ready..."), optionally with a filling loading ring. It may be asked for from any thread: the
// show sequence is queued onto the game thread, and its fades run in real time so it works
// while an ad has the game paused.

#include <string>

#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"

namespace wy {

class AdsToast : public Component {
  public:
    Ref<GameObject> content;
    Transform* contentTransform = nullptr;  // the first child when not set
    Ref<CanvasGroup> canvasGroup;
    Ref<GameObject> loadingObject;
    Ref<Text> message;
    Ref<Image> loadingImage;
    float elapsedTime = 0;

    static void ShowNotice(const std::string& message, float durationAutoHide);
    static void ShowLoading(const std::string& message, float durationAutoHide);
    static void HideLoading();
    static AdsToast* instance();

    void Awake() override;

    // Builds a toast object with its content, text and ring (for scenes without authored art).
    static AdsToast* Create(Transform* parent = nullptr);

  private:
    static void Request(const std::string& text, float duration, bool loading);
    void Show(std::string text, float duration, bool loading);
    void Hide();
    Routine ShowSequence(std::string text, float duration);
    Routine AutoHide();

    RoutineId showId_;
    RoutineId autoHideId_;
    static inline LiveInstance<AdsToast> instance_;
};

}  // namespace wy
