#pragma once
// Layout that keeps clear of the standard banner. An AdsBannerArea marks an interface rectangle
// whose edge facing the banner moves in by the banner's share of the root rectangle while ads
// are shown, and back when they are not; an AdsBannerObj is an object (such as a frame behind
// the banner) that is only visible while ads are shown. AdsManager::UpdateBannerArea sets both.

#include "ads/AdsTypes.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/UI.h"

namespace wy {

class AdsBannerArea : public Component {
  public:
    Ref<RectTransform> rectTransform;
    // The anchors as they were when the area was created; every adjustment starts from these.
    Vector2 anchorMin;
    Vector2 anchorMax;

    // Moves the edge facing a banner at `bannerPos` by `newAnchor` (a share of the root
    // height); any other position puts the recorded anchors back.
    void SetArea(float newAnchor, BannerPos bannerPos);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};

class AdsBannerObj : public Component {
  public:
    Ref<AspectRatioFitter> aspectRatioFitter;
    Ref<RectTransform> rectTransform;

    void SetActive(bool active);

    void Awake() override;
    void Start() override;
};

}  // namespace wy
