#pragma once
// One AdMob medium rectangle (300 x 250) placed by the game: centred at an edge or in the
// middle of the screen, shifted by an offset. It loads on request with a time-out and places
// itself with its own formula, since the network's anchors cannot express these placements.

#include <functional>
#include <memory>
#include <string>

#include "ads/AdsTypes.h"
#include "platform/GameObject.h"
#include "platform/sdk/AdmobClient.h"

namespace wy {

class AdmobBannerRectangle : public Component {
  public:
    using BannerView = sdk::admob::BannerView;
    using LoadResult = std::function<void(std::shared_ptr<BannerView>, AdEvent)>;

    std::string TAG = "ADMOB BANNER RECTANGLE";
    BannerPos adPosition = BannerPos::TopCenter;
    Vector2Int adPositionOffset{};
    bool adPositionOffsetScaleRatio = true;
    AdType adType = AdType::Rectangle;
    std::string placementName = "default";
    std::string itemName = "default";
    std::shared_ptr<BannerView> ad;
    bool isReady = false;

    std::string rectangleAdUnitId();
    void rectangleAdUnitId(const std::string& value) { rectangleAdUnitId_ = value; }
    void InitAd(const std::string& id) {
        if (!id.empty()) rectangleAdUnitId_ = id;
    }

    AdEvent status() const { return status_; }
    void status(AdEvent value);

    bool isCanShowAd() const { return isReady && ad; }
    void isCanShowAd(bool value) { isReady = value; }

    // Longer screen side over the shorter one (of the application's screen); never below 1.
    static float ScreenRatio();

    Routine LoadAd(LoadResult result, std::string placementName, std::string itemName,
                   float timeOut);
    Routine LoadAd(LoadResult result, BannerPos adPosition, Vector2Int adPositionOffset,
                   bool adPositionOffsetScaleRatio, std::string placementName, std::string itemName,
                   float timeOut);
    void ShowAd();
    void ShowAd(BannerPos adPosition, Vector2Int adPositionOffset, bool adPositionOffsetScaleRatio);
    void HideAd();
    void DestroyAd();

    // The placement in density-independent pixels from the top-left corner, y downwards.
    struct Placement {
        float screenScale = 0, screenWidth = 0, screenHeight = 0, screenRatio = 1;
        int adWidth = 0, adHeight = 0, xMax = 0, yMax = 0, xCenter = 0, yCenter = 0;
        int x = 0, y = 0;
    };
    static Placement ComputePlacement(BannerPos adPosition, Vector2Int offset, float deviceScale,
                                      float safeWidthDp, int screenWidthPx, int screenHeightPx,
                                      float adWidthPx, float adHeightPx);
    // Moves the view; throws std::invalid_argument("Ad NULL") without one.
    static void SetAdCustomPosition(const std::shared_ptr<BannerView>& ad, BannerPos adPosition,
                                    Vector2Int offset);

    void Awake() override;
    void OnDestroy() override;

  protected:
    void Log(const std::string& message) const;
    void LogWarning(const std::string& message) const;
    void LogError(const std::string& message) const;
    void LogException(const std::exception& e) const;
    // Type name used in this component's lines.
    virtual std::string TypeName() const { return "AdmobBannerRectangle"; }
    Vector2Int UsedOffset() const;
    // The network recorded an impression of the view.
    virtual void OnImpression() { status(AdEvent::ShowSuccess); }

  private:
    void OnLoaded(const std::shared_ptr<BannerView>& view);
    void OnLoadFailed(const std::shared_ptr<BannerView>& view, const sdk::AdError& error);

    std::string rectangleAdUnitId_;
    AdEvent status_ = AdEvent::None;
    LoadResult result_;
    float timeOut_ = 0;
    double requestTime_ = 0;
};

}  // namespace wy
