#pragma once
// A stand-alone AdMob interstitial for the opening of the game, before the normal ad flow
// runs: the splash gives it a unit id, loads it with a time-out and shows it.

#include <memory>
#include <string>

#include "ads/AdsTypes.h"
#include "platform/GameObject.h"
#include "platform/sdk/AdmobClient.h"

namespace wy {

class AdmobInterstitial : public Component {
  public:
    std::string placementName = "default";
    std::string itemName = "default";
    std::string adUnitId;
    AdType adType = AdType::AppOpen;
    AdMediation adMediation = AdMediation::ADMOB;
    std::shared_ptr<sdk::admob::FullScreenAd> ad;

    AdEvent status() const { return status_; }
    void status(AdEvent value);
    bool isCanShowAd() const;

    Routine LoadAd(AdCallback result, std::string adUnitId, std::string placementName,
                   std::string itemName, float timeOut);
    Routine ShowAd(AdCallback result, std::string placementName, std::string itemName,
                   float delayShow, bool autoReload);
    void DestroyAd();

    void Awake() override;
    void OnDestroy() override;

  private:
    std::string TypeName() const { return "AdmobInterstitial"; }

    AdEvent status_ = AdEvent::None;
    AdCallback loadResult_;
    AdCallback showResult_;
    double requestTime_ = 0;
    double waited_ = 0;
    float timeOut_ = 0;
};

}  // namespace wy
