#pragma once
// The ad manager's entry points for an adapter: the common contract forwarded to the adapter's
// static operations. Adapters with more formats extend it.

#include <string>
#include <utility>

#include "ads/AdNetwork.h"

namespace wy {

template <typename T>
class AdapterEntry : public IAdNetwork {
  public:
    void Init(bool isDebug) override {
        if constexpr (requires { T::Init(isDebug); }) T::Init(isDebug);
    }
    bool InterIsReady() override { return T::InterIsReady(); }
    bool RewardIsReady() override { return T::RewardIsReady(); }
    void ShowInterstitial(AdCallback cb, const std::string& p, const std::string& i) override {
        T::ShowInterstitial(std::move(cb), p, i);
    }
    void ShowVideoRewarded(AdCallback cb, const std::string& p, const std::string& i) override {
        T::ShowVideoRewarded(std::move(cb), p, i);
    }
    bool IsInitInter() override { return T::IsInitInter; }
    bool IsInitReward() override { return T::IsInitReward; }
    void InitBanner() override { T::InitBanner(); }
    void LoadBanner() override { T::LoadBanner(); }
    void ShowBanner() override { T::ShowBanner(); }
    void HideBanner() override { T::HideBanner(); }
    void DestroyBanner() override { T::DestroyBanner(); }
};

}  // namespace wy
