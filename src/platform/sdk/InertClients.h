#pragma once
// Clients present by name only: the AppLovin MAX client and the in-game (3D surface) ad client.
// They never initialise and never have an ad; MAX loads answer with an error so a caller that
// does ask gets a defined outcome.

#include <string>

#include "platform/sdk/SdkScheduler.h"
#include "platform/sdk/SdkTypes.h"
#include "platform/sdk/Signal.h"

namespace wy::sdk {

class MaxClient {
  public:
    static constexpr int kNotAvailable = -1;

    explicit MaxClient(SdkScheduler& scheduler) : scheduler_(scheduler) {}
    void Initialize(const std::string&) {}
    bool IsInitialized() const { return false; }
    bool IsInterstitialReady(const std::string&) const { return false; }
    bool IsRewardedAdReady(const std::string&) const { return false; }
    void LoadInterstitial(const std::string& unitId) { FailLoad(unitId); }
    void LoadRewardedAd(const std::string& unitId) { FailLoad(unitId); }
    void LoadBanner(const std::string& unitId) { FailLoad(unitId); }
    void LoadMRec(const std::string& unitId) { FailLoad(unitId); }

    Signal<std::string, AdError> LoadFailed;  // unit id, error

  private:
    void FailLoad(const std::string& unitId) {
        scheduler_.PostAfter(0, [this, unitId] {
            LoadFailed.Raise(unitId,
                             AdError{kNotAvailable, "The MAX client is not available.", "max"});
        });
    }
    SdkScheduler& scheduler_;
};

class InGameAdClient {
  public:
    void Init(const std::string&, bool) {}
    bool IsInitialized() const { return false; }
};

}  // namespace wy::sdk
