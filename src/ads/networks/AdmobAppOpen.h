#pragma once
// The AdMob app-open ad, shown when the game starts or comes back to the front. With no ad
// loaded, a request starts AdMob, loads one and waits for it up to its time-out.

#include <memory>
#include <string>

#include "ads/AdsTypes.h"
#include "platform/GameObject.h"
#include "platform/sdk/AdmobClient.h"

namespace wy {

class AdmobAppOpen : public Component {
  public:
    static constexpr const char* TAG = "ADMOB APPOPEN ";

    AdType adType = AdType::AppOpen;
    AdMediation mediation = AdMediation::ADMOB;
    std::string appOpenAdUnitId;
    std::string placementName = "app_open";
    std::string itemName = "default";
    std::shared_ptr<sdk::admob::FullScreenAd> OpenAd;
    AdCallback onResult;

    AdEvent status() const { return status_; }
    void status(AdEvent value);
    bool isReady() const { return OpenAd && OpenAd->CanShow(); }

    Routine WaitUntilShow(AdCallback result, std::string placement, std::string item,
                          float timeOut);
    Routine DOInitAd();
    void DOLoadAd();
    Routine DOShowAd(AdCallback result, std::string placement, std::string item);

    void OnClose();
    void OnShowFailed(const sdk::AdError& error);
    void OnSuccess();

    void Awake() override;
    void OnDestroy() override;

  private:
    void DestroyOpenAd();

    AdEvent status_ = AdEvent::None;
    double requestTime_ = 0;
};

}  // namespace wy
