/*
 * Scripted networks append "name.Method" strings to one vector that the caller owns, so calls to
 * several networks interleave in a single log, and their show calls can answer on the spot. The
 * fixture puts its own settings, internet source and analytics sink into class-wide AdsManager and
 * AdsSettings state, then adds the manager component, so the manager starts with them in place.
 * Events the ad layer sends land in a vector that tests search by name. Tear-down takes the same
 * state out again before the base class finishes.
 */
#pragma once
// Shared set-up of the ad tests: a fresh manager with its class-wide state reset, default
// settings, a dispatcher, captured analytics events, and scripted networks.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/AdsToast.h"
#include "platform/Audio.h"
#include "platform/Time.h"
#include "testkit/Harness.h"
#include "util/MainThreadDispatcher.h"

namespace wy::test {

struct SentEvent {
    std::string service;
    std::string name;
    AdParams params;
    std::string Param(const std::string& key) const {
        for (auto& [k, v] : params)
            if (k == key) return v;
        return "<none>";
    }
};

// A network whose readiness the test sets and whose calls it reads back, in call order.
class ScriptedNetwork : public IAdNetwork {
  public:
    // The call log is held by reference, so the vector must outlive the network. Sharing one
    // vector between networks is what makes their relative order testable.
    ScriptedNetwork(std::string name, std::vector<std::string>& calls)
        : name_(std::move(name)), calls_(calls) {}

    // Plain switches for the test to flip. The Init methods below log the call and leave these
    // alone, so a test that wants InitInter to lead to a ready ad has to set the flags itself.
    bool inter = false, reward = false, rewardInter = false, bannerInter = false;
    bool initInter = false, initReward = false, initRewardInter = false, initBannerInter = false;
    // The outcome show calls answer with right away (None: no answer).
    AdEvent answer = AdEvent::None;

    void Init(bool) override { Call("Init"); }
    // Finishes synchronously: done has already run by the time the empty routine is returned. The
    // log text tells a start with loading from one without.
    Routine DOInit(std::function<void()> done, bool load) override {
        Call(load ? "DOInit(load)" : "DOInit");
        if (done) done();
        return {};
    }
    bool InterIsReady() override { return inter; }
    bool RewardIsReady() override { return reward; }
    bool RewardInterIsReady() override { return rewardInter; }
    bool BannerInterIsReady() override { return bannerInter; }
    void ShowInterstitial(AdCallback cb, const std::string& p, const std::string& i) override {
        Show("ShowInterstitial", cb, AdType::Inter, p, i);
    }
    void ShowVideoRewarded(AdCallback cb, const std::string& p, const std::string& i) override {
        Show("ShowVideoRewarded", cb, AdType::Reward, p, i);
    }
    void ShowRewardedInterstitial(AdCallback cb, const std::string& p,
                                  const std::string& i) override {
        Show("ShowRewardedInterstitial", cb, AdType::InterReward, p, i);
    }
    void ShowBannerInterstitial(AdCallback cb, const std::string& p, const std::string& i,
                                float timeClose) override {
        // Stored before Show, because Show may run the callback, which can then already read the
        // close time.
        lastTimeClose = timeClose;
        Show("ShowBannerInterstitial", cb, AdType::InterBanner, p, i);
    }
    void InitInter() override { Call("InitInter"); }
    void InitReward() override { Call("InitReward"); }
    void InitRewardInter() override { Call("InitRewardInter"); }
    void InitBannerInter() override { Call("InitBannerInter"); }
    bool IsInitInter() override { return initInter; }
    bool IsInitReward() override { return initReward; }
    bool IsInitRewardInter() override { return initRewardInter; }
    bool IsInitBannerInter() override { return initBannerInter; }
    void InitBanner() override { Call("InitBanner"); }
    void ShowBanner() override { Call("ShowBanner"); }
    void HideBanner() override { Call("HideBanner"); }
    void DestroyBanner() override { Call("DestroyBanner"); }
    void ShowBannerRectangle(BannerPos, Vector2Int, bool, const std::string&,
                             const std::string&) override {
        Call("ShowBannerRectangle");
    }
    void HideBannerRectangle() override { Call("HideBannerRectangle"); }

    // Arguments of the latest show call, overwritten by the next one. The close time changes in
    // ShowBannerInterstitial alone.
    std::string lastPlacement, lastItem;
    float lastTimeClose = 0;

  private:
    void Call(const std::string& what) { calls_.push_back(name_ + "." + what); }
    // Logs the call and stores its arguments before answering, so a callback that looks at them
    // sees the current show. With answer set to ShowSuccess, ShowInterstitial calls back
    // (ShowSuccess, Inter) once, before it returns. With None or an empty callback the caller
    // hears nothing.
    void Show(const std::string& what, const AdCallback& cb, AdType type, const std::string& p,
              const std::string& i) {
        Call(what);
        lastPlacement = p;
        lastItem = i;
        if (answer != AdEvent::None && cb) cb(answer, type);
    }
    std::string name_;
    std::vector<std::string>& calls_;
};

class AdsHarness : public Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        AdsData::Unbind();
        // The lambda reads the member at each call, so a test can change the connection text
        // halfway through.
        AdsManager::SetInternetSource([this] { return internet; });
        AdsManager::SetAnalyticsSink(
            [this](const std::string& s, const std::string& n, const AdParams& p) {
                events.push_back({s, n, p});
            });
        // The fixture keeps a shared pointer to the installed object, so tests can adjust settings
        // after set-up.
        settings = std::make_shared<AdsSettings>();
        AdsSettings::SetInstance(settings);
        AudioListener::volume(1);
        MainThreadDispatcher::Ensure();
        manager = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        manager->isDebug = true;
        toast = AdsToast::Create();
    }
    void TearDown() override {
        // Goes through all three mediation values, whether or not the test registered a network
        // for them.
        for (auto m : {AdMediation::IRON, AdMediation::MAX, AdMediation::ADMOB})
            AdsManager::UnregisterNetwork(m, nullptr);
        // Sink and source capture the fixture, so they must be taken out before it is destroyed.
        AdsManager::SetAnalyticsSink(nullptr);
        AdsManager::SetInternetSource(nullptr);
        AdsSettings::SetInstance(nullptr);
        AdsData::Unbind();
        Harness::TearDown();
    }

    bool Sent(const std::string& name) const {
        return std::any_of(events.begin(), events.end(),
                           [&](const SentEvent& e) { return e.name == name; });
    }
    // Returns the first event with that name, or null. The pointer refers into the events vector,
    // so use it before more events arrive, since growth can move the elements.
    const SentEvent* Find(const std::string& name) const {
        for (auto& e : events)
            if (e.name == name) return &e;
        return nullptr;
    }

    std::string internet = "Wifi";
    std::vector<SentEvent> events;
    std::shared_ptr<AdsSettings> settings;
    AdsManager* manager = nullptr;
    AdsToast* toast = nullptr;
};

}  // namespace wy::test
