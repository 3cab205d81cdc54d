/*
 * Loads, places, shows and hides one medium-rectangle view and tracks it in status_. LoadAd
 * creates the view and polls status_ each frame, while client events posted to the game thread run
 * OnLoaded or OnLoadFailed. OnLoaded and ShowAd both position the view through ComputePlacement
 * before showing it, using the stored position, offset and scale flag. result_ is moved out before
 * it is called, so a load reports at most once. Awake must come before a load, since the events
 * need its dispatcher.
 */
#include "ads/networks/AdmobBannerRectangle.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "ads/networks/AdNetworkClients.h"
#include "ads/networks/AdRunCounters.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

// An id already stored, for example through InitAd, wins over the one in the settings. The test
// flag is checked on each call and replaces either.
std::string AdmobBannerRectangle::rectangleAdUnitId() {
    if (rectangleAdUnitId_.empty()) {
        if (auto* settings = AdsSettings::Instance())
            rectangleAdUnitId_ = settings->AdmobUnits().mrecUnitId;
    }
    auto* settings = AdsSettings::Instance();
    if (settings && settings->useAdmobTestAdUnitId)
        rectangleAdUnitId_ = AdNetworkClients::AdmobTestUnit(sdk::admob::Format::Banner);
    return rectangleAdUnitId_;
}

void AdmobBannerRectangle::status(AdEvent value) {
    if (value == status_) return;
    status_ = value;
    Log(gameObject().name + " " + Name(value));
    AdsManager::SetStatus(adType, value, placementName, itemName, AdMediation::ADMOB, "");
}

// Orientation does not matter: 1080x1920 and 1920x1080 both give about 1.78. A screen without a
// size gives 1, so scaled offsets stay as they are.
float AdmobBannerRectangle::ScreenRatio() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (w <= 0 || h <= 0) return 1;
    const float ratio = h < w ? w / h : h / w;
    return ratio < 1 ? 1 : ratio;
}

Routine AdmobBannerRectangle::LoadAd(LoadResult result, std::string placement, std::string item,
                                     float timeOut) {
    return LoadAd(std::move(result), adPosition, adPositionOffset, adPositionOffsetScaleRatio,
                  std::move(placement), std::move(item), timeOut);
}

Routine AdmobBannerRectangle::LoadAd(LoadResult result, BannerPos position, Vector2Int offset,
                                     bool scaleRatio, std::string placement, std::string item,
                                     float timeOut) {
    // The rest runs a frame later, so the strings are taken by value; references to a caller's
    // temporaries would dangle by then. The placement values are stored even if the load then
    // returns early.
    co_await NextFrame();
    adPosition = position;
    adPositionOffset = offset;
    adPositionOffsetScaleRatio = scaleRatio;
    placementName = placement;
    itemName = item;

    const std::string unitId = rectangleAdUnitId();
    if (unitId.empty()) {
        LogError(gameObject().name + " UnitId NULL or Empty --> return");
        if (result) result(ad, AdEvent::Exception);
        co_return;
    }
    // A second caller is told LoadRequest at once and does not wait. The first caller's result_
    // stays in place, but the running load will use the position just stored.
    if (status_ == AdEvent::LoadRequest) {
        LogWarning("is loading --> return");
        if (result) result(ad, AdEvent::LoadRequest);
        co_return;
    }
    if (isCanShowAd() || status_ == AdEvent::LoadAvaiable) {
        // Going through LoadRequest gets LoadAvaiable past the filter for repeated values in
        // status(), so the ad manager is told again even if that was already the state.
        status(AdEvent::LoadRequest);
        status(AdEvent::LoadAvaiable);
        LogWarning("is ready --> return");
        if (result) result(ad, AdEvent::LoadAvaiable);
        co_return;
    }

    // A view that timed out or never became ready can still be held here. Once it is replaced, its
    // late events are ignored.
    DestroyAd();
    isReady = false;
    auto* settings = AdsSettings::Instance();
    Log(gameObject().name + " Load: " + unitId + " Settings.useAdmobTestAdUnitId: " +
        Format::Bool(settings && settings->useAdmobTestAdUnitId));
    double waited = 0;
    timeOut_ = timeOut;
    requestTime_ = Time::realtimeSinceStartup();
    // This and the timing fields are set before the client is used, because without a client
    // OnLoadFailed runs directly below and reads them.
    result_ = std::move(result);

    auto* client = AdNetworkClients::Admob();
    if (client) {
        // The 0, 0 position is temporary: the real one depends on the view's size in pixels, which
        // is read when the view is placed.
        ad = client->CreateBanner(TrimText(unitId), sdk::admob::AdSize::MediumRectangle(), 0, 0);
        Ref<AdmobBannerRectangle> self(this);
        // The view stores these handlers, so a shared pointer in them would keep it alive. The
        // posted actions lock the weak one to find out whether the view still exists.
        std::weak_ptr<BannerView> weakView = ad;
        ad->Loaded.Connect([self, weakView] {
            AdNetworkClients::OnGameThread([self, weakView] {
                auto view = weakView.lock();
                if (self && view) self->OnLoaded(view);
            });
        });
        ad->LoadFailed.Connect([self, weakView](const sdk::AdError& error) {
            AdNetworkClients::OnGameThread([self, weakView, error] {
                auto view = weakView.lock();
                if (self && view) self->OnLoadFailed(view, error);
            });
        });
        ad->Impression.Connect([self, weakView] {
            AdNetworkClients::OnGameThread([self, weakView] {
                auto view = weakView.lock();
                if (self && view && self->ad == view) self->OnImpression();
            });
        });
        // Revenue is logged without checking the view, so a payment still counts after the view
        // has been replaced.
        ad->Paid.Connect([](const sdk::admob::AdValue& value) {
            AdNetworkClients::OnGameThread([value] {
                AdsManager::LogImpressionData(
                    AdMediation::ADMOB,
                    AdsManager::AdmobPaidValue{value.valueMicros, value.currencyCode});
            });
        });
        // The state is set before Load(); set afterwards, it could overwrite a quick outcome and
        // leave the loop below waiting for the time-out.
        status(AdEvent::LoadRequest);
        ad->Load(sdk::admob::AdRequest{{{"collapsible", "top"}}});
    } else {
        status(AdEvent::LoadRequest);
        OnLoadFailed(nullptr, sdk::AdError{0, "AdMob client unavailable", "admob"});
    }

    // The limit is checked before each wait, so a time-out of 0 gives up without waiting a frame.
    // Only the waiting ends: the view and its handlers stay, and a late load still makes it ready.
    // The callback receives that unfinished view, so it must go by the event and not by the
    // pointer.
    while (status_ == AdEvent::LoadRequest) {
        if (waited >= timeOut_) {
            status(AdEvent::LoadTimeOut);
            LogError(TypeName() + " AdRequest : TIME OUT in " + Format::Number(waited, "#0.00"));
            if (auto r = std::exchange(result_, nullptr)) r(ad, AdEvent::LoadTimeOut);
            break;
        }
        co_await NextFrame();
        // Unscaled, so a paused game cannot hold the request open.
        waited += Time::unscaledDeltaTime();
    }
}

void AdmobBannerRectangle::OnLoaded(const std::shared_ptr<BannerView>& view) {
    if (view != ad) return;  // a view replaced since
    isReady = true;
    status(AdEvent::LoadAvaiable);
    Log(TypeName() + " AdRequest: " + Name(status_) + " in " +
        Format::Number(Time::realtimeSinceStartup() - requestTime_, "#0.00") + "/" +
        Format::Number(timeOut_, "#0.00"));
    if (auto r = std::exchange(result_, nullptr)) r(ad, AdEvent::LoadAvaiable);
    // The callback above may have destroyed the view.
    if (!ad) return;
    try {
        SetAdCustomPosition(ad, adPosition, UsedOffset());
    } catch (const std::exception& e) {
        LogException(e);
    }
    if (AdsManager::IsShowBannerRectangleRequest) {
        status(AdEvent::ShowRequest);
        status(AdEvent::Show);
        ad->Show();
    } else {
        // A loaded view stays hidden until ShowAd() unless the rectangle has already been asked
        // for.
        ad->Hide();
    }
}

void AdmobBannerRectangle::OnLoadFailed(const std::shared_ptr<BannerView>& view,
                                        const sdk::AdError& error) {
    // A null view means there was no client and always counts as a failure; otherwise only the
    // current view's failure matters.
    if (view && view != ad) return;
    status(AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
    const std::string message = error.message.empty() ? "Unknown Error" : error.message;
    LogError(TypeName() + " AdRequest loaded: " + message + " " + rectangleAdUnitId_ + " in " +
             Format::Number(Time::realtimeSinceStartup() - requestTime_, "#0.00") + "/" +
             Format::Number(timeOut_, "#0.00"));
    const auto params =
        AdsManager::ParamsBase(adType, placementName, itemName, AdMediation::ADMOB, message);
    AdsManager::LogEventError(adType, status_, &params);
    // The view is dropped before the callback, which gets null and the failure state. Destroying
    // it also disconnects its handlers.
    DestroyAd();
    isReady = false;
    if (auto r = std::exchange(result_, nullptr)) r(nullptr, status_);
}

// An offset of (0, 50) on a 1080x1920 screen is multiplied by about 1.78 and becomes (0, 88).
// Truncation is towards zero, so -50 becomes -88.
Vector2Int AdmobBannerRectangle::UsedOffset() const {
    if (!adPositionOffsetScaleRatio) return adPositionOffset;
    const float ratio = ScreenRatio();
    return {static_cast<int>(std::trunc(static_cast<float>(adPositionOffset.x) * ratio)),
            static_cast<int>(std::trunc(static_cast<float>(adPositionOffset.y) * ratio))};
}

void AdmobBannerRectangle::ShowAd() {
    ShowAd(adPosition, adPositionOffset, adPositionOffsetScaleRatio);
}

void AdmobBannerRectangle::ShowAd(BannerPos position, Vector2Int offset, bool scaleRatio) {
    // Without a view the call returns before storing anything, so the given position is lost too.
    if (!ad) return;
    adPosition = position;
    adPositionOffset = offset;
    adPositionOffsetScaleRatio = scaleRatio;
    // A failure to place the view is only logged; the ad is still shown where it was.
    try {
        SetAdCustomPosition(ad, adPosition, UsedOffset());
    } catch (const std::exception& e) {
        LogException(e);
    }
    status(AdEvent::Show);
    ad->Show();
}

// The view is kept and isReady stays true, so ShowAd() can bring it back without a new load.
void AdmobBannerRectangle::HideAd() {
    if (!ad) return;
    status(AdEvent::Close);
    ad->Hide();
}

void AdmobBannerRectangle::DestroyAd() {
    if (!ad) return;
    // ad is cleared first, so queued events no longer match the current view. isReady is left
    // alone, which is harmless to isCanShowAd() because it also requires a view.
    auto view = std::exchange(ad, nullptr);
    view->Loaded.DisconnectAll();
    view->LoadFailed.DisconnectAll();
    view->Impression.DisconnectAll();
    view->Paid.DisconnectAll();
    view->Destroy();
}

// Works in density-independent pixels. On 1080x1920 at scale 2.8125 and width 384, an ad of
// 844x704 px becomes 300x250 and the screen height about 682.7. That gives xMax 84, yMax 432,
// xCenter 42 and yCenter 216, so BottomCenter with offset (0, 50) lands at x 42, y 382.
AdmobBannerRectangle::Placement AdmobBannerRectangle::ComputePlacement(
    BannerPos position, Vector2Int offset, float deviceScale, float safeWidthDp, int screenWidthPx,
    int screenHeightPx, float adWidthPx, float adHeightPx) {
    Placement p;
    const float sw = static_cast<float>(screenWidthPx), sh = static_cast<float>(screenHeightPx);
    p.screenRatio = (sw > 0 && sh > 0) ? std::max(1.0f, sh < sw ? sw / sh : sh / sw) : 1.0f;
    // A zero scale or width means the value is unknown, and the fallbacks step in. They fit each
    // other: 1080 px / 2.8125 is 384.
    p.screenScale = deviceScale == 0 ? 2.8125f : deviceScale;
    p.screenWidth = safeWidthDp == 0 ? 384.0f : safeWidthDp;
    // The height is derived from the safe width, not measured. Landscape divides by the ratio: 800
    // wide on a 1600x900 screen gives 450.
    p.screenHeight = sw > sh ? p.screenWidth / p.screenRatio : p.screenWidth * p.screenRatio;
    p.adWidth = static_cast<int>(adWidthPx / p.screenScale);
    p.adHeight = static_cast<int>(adHeightPx / p.screenScale);
    // The largest left and top coordinates that keep the ad on the screen; they turn negative when
    // the ad is larger than the screen.
    p.xMax = static_cast<int>(p.screenWidth - static_cast<float>(p.adWidth));
    p.yMax = static_cast<int>(p.screenHeight - static_cast<float>(p.adHeight));
    p.xCenter = static_cast<int>(p.xMax * 0.5);
    p.yCenter = static_cast<int>(p.yMax * 0.5);
    // In every case a positive offset.x moves the ad right and a positive offset.y moves it up,
    // against the y axis. At TopCenter a positive offset.y therefore pushes it past the top edge.
    switch (position) {
        case BannerPos::TopCenter:
            p.x = p.xCenter + offset.x, p.y = 0 - offset.y;
            break;
        case BannerPos::BottomCenter:
            p.x = p.xCenter + offset.x, p.y = p.yMax - offset.y;
            break;
        case BannerPos::LeftCenter:
            p.x = offset.x, p.y = p.yCenter - offset.y;
            break;
        case BannerPos::RightCenter:
            p.x = p.xMax + offset.x, p.y = p.yCenter - offset.y;
            break;
        case BannerPos::Center:
        case BannerPos::None:
        default:
            p.x = p.xCenter + offset.x, p.y = p.yCenter - offset.y;
            break;
    }
    return p;
}

void AdmobBannerRectangle::SetAdCustomPosition(const std::shared_ptr<BannerView>& ad,
                                               BannerPos position, Vector2Int offset) {
    if (!ad) throw std::invalid_argument("Ad NULL");
    auto* client = AdNetworkClients::Admob();
    // Without a client both device values are passed as 0, which selects the fallbacks in
    // ComputePlacement.
    const Placement p =
        ComputePlacement(position, offset, client ? client->DeviceScale() : 0,
                         client ? client->SafeAreaWidthDp() : 0, Screen::width(), Screen::height(),
                         ad->WidthInPixels(), ad->HeightInPixels());
    ad->SetPosition(p.x, p.y);
    wy::Log::Info(fmt::format(
        "ADMOB RECTANG SetAdCustomPosition {0}, adSize {1}x{2}, screenSize {3}x{4}, xMax {5}, "
        "yMax {6}, xCenter {7}, yCenter {8}, screenScale {9}, screenRatio {10}, newPos x:{11} "
        "y:{12}",
        Name(position), p.adWidth, p.adHeight, Format::Float(p.screenWidth),
        Format::Float(p.screenHeight), p.xMax, p.yMax, p.xCenter, p.yCenter,
        Format::Float(p.screenScale), Format::Float(p.screenRatio), p.x, p.y));
}

void AdmobBannerRectangle::Awake() {
    AdRunCounters::Attach();
    MainThreadDispatcher::Ensure();
}

void AdmobBannerRectangle::OnDestroy() {
    LogError(TypeName() + " OnDestroy");
    // Stopping the routines ends a LoadAd still waiting, so its time-out cannot fire after the
    // view is destroyed.
    StopAllRoutines();
    DestroyAd();
}

void AdmobBannerRectangle::Log(const std::string& message) const {
    wy::Log::Info(TAG + " " + message);
}
void AdmobBannerRectangle::LogWarning(const std::string& message) const {
    wy::Log::Warning(TAG + " " + message);
}
void AdmobBannerRectangle::LogError(const std::string& message) const {
    wy::Log::Error(TAG + " " + message);
}
void AdmobBannerRectangle::LogException(const std::exception& e) const {
    wy::Log::Error(TAG + " " + e.what());
}

}  // namespace wy
