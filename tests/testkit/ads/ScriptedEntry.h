#pragma once
// The ad manager's entry points for a test's own adapter on the common base. `Adapter` keeps its
// live instance in `instance` and shows through a routine `Show(callback, placement, item,
// reward)`; the entry forwards the contract to it, and a show without a live adapter answers
// ShowNotAvailable at once.
//
//   test::ScriptedEntry<MyAdapter> entry;
//   AdsManager::RegisterNetwork(AdMediation::IRON, &entry);

#include <functional>
#include <string>
#include <utility>

#include "ads/AdNetwork.h"
#include "platform/Log.h"

namespace wy::test {

template <typename Adapter>
class ScriptedEntry : public IAdNetwork {
  public:
    void Init(bool) override {
        if (auto* a = Adapter::instance.get()) {
            a->InterInit();
            a->RewardInit();
        }
    }
    Routine DOInit(std::function<void()> done, bool load) override {
        if (load) Init(false);
        if (done) done();
        return {};
    }
    bool InterIsReady() override { return Adapter::InterIsReady(); }
    bool RewardIsReady() override { return Adapter::RewardIsReady(); }
    void ShowInterstitial(AdCallback cb, const std::string& p, const std::string& i) override {
        Start(std::move(cb), p, i, false);
    }
    void ShowVideoRewarded(AdCallback cb, const std::string& p, const std::string& i) override {
        Start(std::move(cb), p, i, true);
    }
    bool IsInitInter() override { return Adapter::IsInitInter; }
    bool IsInitReward() override { return Adapter::IsInitReward; }
    void InitInter() override {
        if (auto* a = Adapter::instance.get()) a->InterInit();
    }
    void InitReward() override {
        if (auto* a = Adapter::instance.get()) a->RewardInit();
    }

  private:
    static void Start(AdCallback cb, const std::string& p, const std::string& i, bool reward) {
        auto* a = Adapter::instance.get();
        if (!a) {
            if (cb) cb(AdEvent::ShowNotAvailable, reward ? AdType::Reward : AdType::Inter);
            Log::Error(Adapter::TAG + "instance NULL");
            return;
        }
        a->StartRoutine(a->Show(std::move(cb), p, i, reward));
    }
};

}  // namespace wy::test
