/*
 * Moves the edges of interface rectangles clear of the banner and fits and toggles the objects
 * shown with it. Awake records an area's anchors and puts it on AdsManager's list; OnEnable and
 * Start ask for a full update, which calls back into SetArea for the areas on that list.
 */
#include "ads/AdsBannerArea.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "platform/Log.h"
#include "platform/UILayout.h"

namespace wy {

namespace {
bool BannersOff() {
    auto* s = AdsSettings::Instance();
    return !s || s->useBanner == AdMediation::NONE;
}
}  // namespace

void AdsBannerArea::Awake() {
    if (!rectTransform) rectTransform = GetComponent<RectTransform>();
    if (auto* rt = rectTransform.get()) {
        anchorMin = rt->anchorMin;
        anchorMax = rt->anchorMax;
    }
    // The area stays listed until OnDestroy, so a disabled one is still adjusted.
    AdsManager::AdsBannerAreaList.emplace_back(this);
}

void AdsBannerArea::OnEnable() {
    AdsManager::UpdateBannerArea();
}

void AdsBannerArea::Start() {
    AdsManager::UpdateBannerArea();
}

void AdsBannerArea::OnDestroy() {
    auto& list = AdsManager::AdsBannerAreaList;
    // Entries whose reference has gone empty are swept out too.
    std::erase_if(list, [this](const Ref<AdsBannerArea>& a) { return !a || a.get() == this; });
}

void AdsBannerArea::SetArea(float newAnchor, BannerPos bannerPos) {
    if (BannersOff()) return;
    auto* rt = rectTransform.get();
    if (!rt) {
        Log::Error(name() + " AdsBannerArea rectTransform NULL");
        return;
    }
    // Restoring both anchors first stops shifts adding up. With recorded y anchors 0 and 1 and a
    // share of 0.1, a bottom banner gives 0.1 to 1, a top one 0 to 0.9.
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    // The banner spans the screen's width at its edge in either orientation, so the edge that
    // faces it moves by its share of the height.
    if (bannerPos == BannerPos::BottomCenter)
        rt->anchorMin = {anchorMin.x, anchorMin.y + newAnchor};
    else if (bannerPos == BannerPos::TopCenter)
        rt->anchorMax = {anchorMax.x, anchorMax.y - newAnchor};
}

void AdsBannerObj::Awake() {
    if (!aspectRatioFitter) aspectRatioFitter = GetComponent<AspectRatioFitter>();
    if (!rectTransform) rectTransform = GetComponent<RectTransform>();
}

void AdsBannerObj::Start() {
    auto* parent = transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!parentRect || !aspectRatioFitter) return;
    const auto box = UILayout::BoxOf(*parentRect);
    // An 800 by 600 parent lets width drive height; a square one takes the other mode.
    aspectRatioFitter->aspectMode = box.w > box.h
                                        ? AspectRatioFitter::AspectMode::WidthControlsHeight
                                        : AspectRatioFitter::AspectMode::HeightControlsWidth;
}

void AdsBannerObj::SetActive(bool active) {
    gameObject().SetActive(active);
}

}  // namespace wy
