/*
 * Derived tests adjust the configuration, start the services, and then drive frames while three
 * vectors fill up: status events from the manager, answers given to callers, and analytics events.
 * The services are not built in SetUp, which leaves room to change latency, fill rate or
 * connectivity first. Status texts put the ad type first ("Reward Close") and answers put the
 * event first ("Close Reward"), so expected strings must follow the vector they are compared with.
 * Tear-down disconnects the status listener before it destroys the services.
 */
#pragma once
// The adapters against the simulated network clients: a fresh ad manager with default
// settings, the run's services on the engine clock, every status and analytics event the ad
// layer reports, and the callbacks a caller receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsData.h"
#include "ads/AdsManager.h"
#include "ads/networks/AdmobHelper.h"
#include "ads/networks/IronHelper.h"
#include "platform/Counters.h"
#include "platform/Time.h"
#include "platform/sdk/Services.h"
#include "testkit/Harness.h"
#include "util/MainThreadDispatcher.h"

namespace wy::test {

struct Sent {
    std::string name;
    AdParams params;
    std::string Param(const std::string& key) const {
        for (auto& [k, v] : params)
            if (k == key) return v;
        return "<none>";
    }
};

class NetworksHarness : public Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        AdsData::Unbind();
        Counters::Clear();
        AdsManager::SetAnalyticsSink(
            [this](const std::string&, const std::string& n, const AdParams& p) {
                events.push_back({n, p});
            });
        settings = std::make_shared<AdsSettings>();
        // Set before the settings are installed and the manager is added, so the manager does not
        // start with another banner choice.
        settings->useBanner = AdMediation::NONE;
        AdsSettings::SetInstance(settings);
        MainThreadDispatcher::Ensure();
        manager = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        // The connection is kept because the handler captures the fixture and has to be
        // disconnected before the fixture goes away.
        statusChanged = AdsManager::OnStateChanged.Add(
            [this](AdType t, AdEvent e, const std::string&, const std::string&) {
                statuses.push_back(Name(t) + " " + Name(e));
            });
        // The time windows in the tests build on these numbers: an ad is ready about 0.5 s after
        // its request and stays up for 5 s, so waits of 2 s for a load and 10 s for a show leave a
        // margin.
        config.admob.latencyS = 0.5;
        config.admob.watchS = 5;
        config.ironsource.latencyS = 0.5;
        config.ironsource.watchS = 5;
    }
    void TearDown() override {
        // Comes first so that events caused by the steps below no longer reach the vector.
        statusChanged.Disconnect();
        services.reset();
        AdsManager::SetAnalyticsSink(nullptr);
        for (auto m : {AdMediation::IRON, AdMediation::MAX, AdMediation::ADMOB})
            AdsManager::UnregisterNetwork(m, nullptr);
        Harness::TearDown();
        // Removed after the base tear-down, so settings are still installed while that runs.
        AdsSettings::SetInstance(nullptr);
        // Shows stop the game by setting the scale to 0. A test that ends in the middle of a show
        // would otherwise hand a stopped clock to the next one.
        Time::timeScale(1);
    }

    // Installs the services with `config` (change it first).
    void StartServices() {
        config.SpreadInternet();
        services = std::make_unique<sdk::Services>(config, std::filesystem::path());
        // Receives a raw pointer; ownership stays with the unique_ptr, so the services must not be
        // reset while something still uses the current instance.
        sdk::Services::SetCurrent(services.get());
        services->AttachToEngine();
    }

    // Callbacks from several calls write into the same vector, so their order across shows can be
    // checked. They capture the fixture and must not outlive it.
    AdCallback Recorder() {
        return [this](AdEvent e, AdType t) { answers.push_back(Name(e) + " " + Name(t)); };
    }
    size_t CountStatus(const std::string& s) const {
        return static_cast<size_t>(std::count(statuses.begin(), statuses.end(), s));
    }
    size_t CountSent(const std::string& name) const {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                                 [&](const Sent& e) { return e.name == name; }));
    }
    // Gives the first match or null. The pointer is into the events vector and may dangle once
    // another event is recorded.
    const Sent* Find(const std::string& name) const {
        for (auto& e : events)
            if (e.name == name) return &e;
        return nullptr;
    }
    bool Answered(const std::string& a) const {
        return std::find(answers.begin(), answers.end(), a) != answers.end();
    }

    sdk::SdkConfig config;
    std::unique_ptr<sdk::Services> services;
    std::shared_ptr<AdsSettings> settings;
    AdsManager* manager = nullptr;
    Connection statusChanged;
    std::vector<std::string> statuses;
    std::vector<std::string> answers;
    std::vector<Sent> events;
};

}  // namespace wy::test
