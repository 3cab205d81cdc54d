/*
 * Hooks the MAX adapter up to the ad manager and answers its calls without reaching for an ad
 * client. Awake registers the entry point and copies the key and unit ids from the settings into
 * static fields. Interstitial and rewarded requests both go through StartShow into ShowSequence,
 * which notes the placement and item on the instance and then answers the callback. The rectangle
 * format runs beside them with its own status, which StatusRectangle forwards to the manager, and
 * reaches Show just when rectangleIsReady is set.
 */
#include "ads/networks/MaxHelper.h"

#include "ads/networks/AdapterEntry.h"
#include "platform/Format.h"

namespace wy {

// Can be null, so InitBanner and ShowRectangleAd test the result before going on.
MaxHelper* MaxHelper::instance() {
    return instance_.get();
}

IAdNetwork& MaxHelper::Entry() {
    // A function-local static is built on the first call and lasts until the program ends, so the
    // address given to RegisterNetwork stays valid after the adapter object is gone.
    static AdapterEntry<MaxHelper> entry;
    return entry;
}

void MaxHelper::Awake() {
    AdsManager::RegisterNetwork(AdMediation::MAX, &Entry());
    instance_.Replace(this);
    mediation = AdMediation::MAX;
    TAG = "MAX ";
    if (auto* s = AdsSettings::Instance()) {
        SDK_KEY = s->maxSdkKey;
        const auto& units = s->MaxUnits();
        interId = units.interUnitId;
        rewardId = units.rewaredUnitId;
        bannerId = units.bannerUnitId;
        // Both formats start out on the banner's unit id; RectangInit later swaps in the
        // rectangle's own id, while the app-open id keeps this one.
        appOpenAdUnitId = bannerId;
        rectangleAdUnitId = bannerId;
    }
    AdsBase::Awake();
}

void MaxHelper::Init(bool) {}

void MaxHelper::ShowInterstitial(AdCallback callback, const std::string& placementName,
                                 const std::string& itemName) {
    StartShow(instance(), &MaxHelper::InterShowSequence, AdType::Inter, std::move(callback),
              placementName, itemName);
}

void MaxHelper::ShowVideoRewarded(AdCallback callback, const std::string& placementName,
                                  const std::string& itemName) {
    StartShow(instance(), &MaxHelper::RewardShowSequence, AdType::Reward, std::move(callback),
              placementName, itemName);
}

// Fixes the ad type, so that StartShow can be given a coroutine taking just the callback and the
// two names.
Routine MaxHelper::RewardShowSequence(AdCallback callback, std::string placementName,
                                      std::string itemName) {
    return ShowSequence(std::move(callback), std::move(placementName), std::move(itemName),
                        AdType::Reward);
}

Routine MaxHelper::InterShowSequence(AdCallback callback, std::string placementName,
                                     std::string itemName) {
    return ShowSequence(std::move(callback), std::move(placementName), std::move(itemName),
                        AdType::Inter);
}

// The parameters are taken by value because a coroutine frame keeps its own copies, whereas
// references could dangle once the caller has returned.
Routine MaxHelper::ShowSequence(AdCallback callback, std::string placementName,
                                std::string itemName, AdType type) {
    if (type == AdType::Reward) {
        if (!IsInitReward) RewardInit();
        rewardPlacementName = placementName;
        rewardItemName = itemName;
    } else {
        if (!IsInitInter) InterInit();
        interPlacemenetName = placementName;
        interItemName = itemName;
    }
    // Runs after the placement and item are stored, so a callback that reads them finds this
    // request's names. An empty callback is skipped.
    if (callback) callback(AdEvent::ShowFailed, type);
    co_await NextFrame();
}

void MaxHelper::InterLoad() {
    StatusInter(AdEvent::LoadRequest);
    Log::Error(TAG + "InterLoad");
}

void MaxHelper::InterOnReady(const std::any&) {
    StatusInter(AdEvent::LoadAvaiable);
    interReloadCount = 0;
}

void MaxHelper::InitBanner() {
    if (!instance()) return;
    if (bannerId.empty()) {
        Log::Error(TAG + "Banner Id is NULL or EMPTY");
        return;
    }
    Log::Info(TAG + "InitBanner " + bannerId +
              " IsNotShowAds: " + Format::Bool(AdsManager::IsNotShowAds()));
}

void MaxHelper::LoadBanner() {
    if (bannerId.empty()) Log::Error(TAG + "Banner Id is NULL or EMPTY");
}

void MaxHelper::DestroyBanner() {
    if (bannerId.empty()) Log::Error(TAG + "Banner Id is NULL or EMPTY");
}

void MaxHelper::OnBannerAdLoadedEvent() {
    StatusBanner(AdEvent::LoadAvaiable);
}

void MaxHelper::ShowRectangleAd(const std::string& placement) {
    if (auto* self = instance()) self->RectangleShow(placement);
}

// Drops a repeated value, so the manager hears of changes only. The placement fills both name
// arguments, as this format stores no item name.
void MaxHelper::StatusRectangle(AdEvent value) {
    if (value == rectangleStatus) return;
    rectangleStatus = value;
    AdsManager::SetStatus(AdType::Rectangle, value, rectanglePlacementName, rectanglePlacementName,
                          AdMediation::MAX, "");
}

void MaxHelper::RectangInit() {
    if (!rectangleIsInit) {
        if (auto* s = AdsSettings::Instance()) rectangleAdUnitId = s->MaxUnits().mrecUnitId;
        rectangleIsInit = true;
    }
    Log::Info(TAG + "RectangInit: " + rectangleAdUnitId);
}

void MaxHelper::RectangleLoad() {
    if (rectangleAdUnitId.empty()) {
        Log::Info(TAG + "RectangleLoad: adUnitId NULL or EMPTY --> return");
        return;
    }
    // A load already under way is left alone, so repeated calls do not report a second request.
    if (StatusRectangle() == AdEvent::LoadRequest) {
        Log::Info(TAG + "RectangleLoad: is loading --> return");
        return;
    }
    StatusRectangle(AdEvent::LoadRequest);
    if (rectangleIsReady) StatusRectangle(AdEvent::LoadAvaiable);
}

// Starting from None with a unit id set, a ready rectangle reports LoadRequest, LoadAvaiable,
// ShowRequest, Show. One that is not ready reports LoadRequest, ShowRequest and then
// ShowNotAvailable, or ShowNoInternet when offline.
void MaxHelper::RectangleShow(const std::string& placement) {
    RectangInit();
    RectangleLoad();
    StatusRectangle(AdEvent::ShowRequest);
    if (!rectangleIsReady) {
        StatusRectangle(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                                  : AdEvent::ShowNoInternet);
        return;
    }
    StatusRectangle(AdEvent::Show);
    rectanglePlacementName = placement;
}

const ClassState MaxHelper::classState([] {
    // The base reset goes first so that the tag and mediation set below it stand. The rectangle's
    // status and flags belong to each object and start fresh with it.
    ResetBaseState();
    TAG = "[ADS] ";
    mediation = AdMediation::NONE;
    SDK_KEY.clear();
    interId.clear();
    rewardId.clear();
    bannerId.clear();
    appOpenAdUnitId.clear();
    rectangleAdUnitId.clear();
    BannerIsInit = tryLoadBanner = false;
    rectanglePlacementName = "default";
});

}  // namespace wy
