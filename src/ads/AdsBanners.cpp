// The ad manager's banners: the standard banner on the network the settings name, the
// rectangle on AdMob, the request flags that decide whether a late ad shows, the banner areas,
// and the app-open ad offered when the game comes back.

#include "ads/AdsBannerArea.h"
#include "ads/AdsManager.h"
#include "ads/AdsToast.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/UILayout.h"
#include "ui/UIAnim.h"

namespace wy {

namespace {
std::string B(bool v) {
    return Format::Bool(v);
}
}  // namespace

namespace {
// Returns null when there are no settings, when banners are set to NONE or another value, or when
// the chosen network is not registered. The callers then skip the network call. The rectangle does
// not come through here, as it asks for AdMob directly.
IAdNetwork* BannerNetwork() {
    auto* s = AdsSettings::Instance();
    if (!s) return nullptr;
    switch (s->useBanner) {
        case AdMediation::IRON:
        case AdMediation::MAX:
        case AdMediation::ADMOB:
            return AdsManager::Network(s->useBanner);
        default:
            return nullptr;
    }
}
}  // namespace

void AdsManager::InitBanner() {
    if (!instance()) {
        LogError(kNoInstanceError);
        return;
    }
    if (auto* n = BannerNetwork()) n->InitBanner();
}

void AdsManager::ShowBanner() {
    if (!instance() || IsNotShowAds()) return;
    // Set before the network is looked up, so the wish is recorded even if no network is there to
    // act on it.
    IsShowBannerRequest = true;
    if (auto* n = BannerNetwork()) n->ShowBanner();
}

// Unlike ShowBanner, this checks neither the instance nor the no-ads flags, so a banner can still
// be hidden after the player stops seeing ads.
void AdsManager::HideBanner() {
    IsShowBannerRequest = false;
    if (auto* n = BannerNetwork()) n->HideBanner();
}

void AdsManager::DestroyBanner() {
    if (auto* n = BannerNetwork()) n->DestroyBanner();
}

void AdsManager::ShowBannerRectangle(BannerPos position, Vector2Int offsetPosition) {
    if (!instance() || IsNotShowAds()) return;
    IsShowBannerRectangleRequest = true;
    if (auto* n = Network(AdMediation::ADMOB))
        n->ShowBannerRectangle(position, offsetPosition, true, "default", "default");
}

void AdsManager::HideBannerRectangle() {
    IsShowBannerRectangleRequest = false;
    if (auto* n = Network(AdMediation::ADMOB)) n->HideBannerRectangle();
}

RectTransform* AdsManager::BannerRoot() {
    auto* self = instance();
    if (!self) return nullptr;
    if (self->parentTransform) return self->parentTransform.get();
    if (auto* root = UIAnimManager::RootRectTransform.get()) return root;
    auto* manager = FindObjectOfType<UIAnimManager>();
    return manager ? manager->GetComponent<RectTransform>() : nullptr;
}

void AdsManager::UpdateBannerArea() {
    auto* s = AdsSettings::Instance();
    if (!instance() || !s || s->useBanner == AdMediation::NONE) return;
    const bool showAds = !IsNotShowAds();
    for (auto* obj : FindObjectsOfType<AdsBannerObj>()) obj->SetActive(showAds);
    auto* root = BannerRoot();
    // Zero also stands for a missing root. The areas are then left as they are, which avoids a
    // division by zero, and a later call can place them.
    const float rootHeight = root ? UILayout::BoxOf(*root).h : 0;
    if (rootHeight > 0) {
        // A customSafeBannerArea of 150 on a root 1500 high gives a share of 0.1.
        const float newAnchor = static_cast<float>(s->customSafeBannerArea) / rootHeight;
        // None makes SetArea restore the recorded anchors without shifting them.
        const BannerPos position = showAds ? s->bannerPosition : BannerPos::None;
        // A copy: an area may be created or destroyed while the list is walked.
        const auto areas = AdsBannerAreaList;
        for (const auto& area : areas)
            if (area) area->SetArea(newAnchor, position);
    }
    // Outside the height check, so the banner goes even when no area could be measured.
    if (!showAds) DestroyBanner();
}

namespace {
// Reacts to events that end an attempt; others leave the toast up. ShowAdOpen hides it itself as
// its last step but one.
void HideToastOnEnd(AdEvent e, AdType) {
    switch (e) {
        case AdEvent::LoadNoInternet:
        case AdEvent::LoadTimeOut:
        case AdEvent::ShowFailed:
        case AdEvent::Close:
        case AdEvent::ShowNoInternet:
        case AdEvent::ShowNotAvailable:
            AdsToast::HideLoading();
            break;
        default:
            break;
    }
}
}  // namespace

Routine AdsManager::ShowAdOpen() {
    co_await EndOfFrame();
    auto cfg = GameConfig();
    if (!cfg || !IsTimeToShowAdOpen()) co_return;
    const float wait = cfg->timeToWaitOpenAd();
    Log("[AdsManager] ShowAdOpen timeToWaitOpenAd: " + Format::Float(wait * 3));
    if (IsTimeToShowAdOpen() && wait > 0) {
        // Hiding also clears both request flags. The ShowBanner call at the end sets the standard
        // banner's again, but nothing in this routine asks for the rectangle again.
        HideBanner();
        HideBannerRectangle();
        // With the fallback timeToWaitOpenAd of 5, the toast is given 15.
        AdsToast::ShowLoading("Loading... please wait!", wait * 3);
        if (auto* admob = Network(AdMediation::ADMOB)) {
            co_await admob->ShowAppOpen(&HideToastOnEnd, "app_open", "default");
        } else {
            LogError("instance.admobAppOpen NULL");
            HideToastOnEnd(AdEvent::Exception, AdType::AppOpen);
        }
        co_await EndOfFrame();
    }
    Log("[AdsManager] DEFAULT ShowAdOpen adUseOpenBackup: " + B(cfg->adUseOpenBackup) +
        " InterIsReady: " + B(InterIsReady()));
    // Pacing is asked again because the app-open attempt was awaited in between and the answer may
    // have changed.
    if (IsTimeToShowAdOpen() && cfg->adUseOpenBackup && InterIsReady()) {
        HideBanner();
        HideBannerRectangle();
        ShowInterstitial(&HideToastOnEnd, "app_open_inter", "app_open", true);
        co_await EndOfFrame();
        co_await EndOfFrame();
    } else {
        co_await EndOfFrame();
    }
    AdsToast::HideLoading();
    // Reached whether or not an ad was shown; for a player without ads it returns before touching
    // the request flag.
    ShowBanner();
}

}  // namespace wy
