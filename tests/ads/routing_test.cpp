// The interstitial and rewarded routes as tables: readiness of each network and format, the
// default network and the switches decide which adapter call is made, which warning is written,
// which route event is raised and which backup format is started.

#include <sstream>

#include "AdsTestKit.h"

namespace wy::test {
namespace {

constexpr auto IRON = AdMediation::IRON;
constexpr auto MAX = AdMediation::MAX;
constexpr auto ADMOB = AdMediation::ADMOB;

struct RouteCase {
    const char* label;
    AdType request;                 // Inter: ShowInterstitial, Reward: ShowVideoReward
    std::vector<AdMediation> list;  // the configured networks, default first
    const char* ready;          // "NET.Format ..." with Format Inter/Reward/RewardInter/BannerInter
    bool forceBackup = false;   // TestForceBackup
    bool formatSwitch = false;  // forceInterToReward / forceRewardToInter
    const char* call = "";      // the show call the request ends in
    const char* warning = "";   // the route's line, "" for none
    const char* event = "";     // the route event, "" for none
    AdMediation eventNetwork = AdMediation::NONE;
    // Backup start: configuration switches, formats AdMob has started, and the expected start.
    bool adUseBackup = false, backupRewardInter = false, backupBannerInter = false;
    const char* started = "";  // "Inter Reward RewardInter BannerInter" subset
    const char* starter = "";  // "ADMOB.InitInter" etc., "" for none
    const char* backupLine = "";
};

std::ostream& operator<<(std::ostream& os, const RouteCase& c) {
    return os << c.label;
}

const std::vector<AdMediation> kAllIron{IRON, MAX, ADMOB};
const std::vector<AdMediation> kAllMax{MAX, IRON, ADMOB};

const RouteCase kCases[] = {
    // ---- interstitial, default IRON
    {"inter_iron_primary", AdType::Inter, kAllIron, "IRON.Inter", false, false,
     "IRON.ShowInterstitial", "[AdsManager] ShowInterstitial IRON Show"},
    {"inter_iron_forced_backup_to_max", AdType::Inter, kAllIron, "IRON.Inter MAX.Inter", true,
     false, "MAX.ShowInterstitial", "[AdsManager] ShowInterstitial IRON --> MAX Show",
     "ad_Inter_iron_max", MAX},
    {"inter_iron_max_before_admob", AdType::Inter, kAllIron, "MAX.Inter ADMOB.Inter", false, false,
     "MAX.ShowInterstitial", "[AdsManager] ShowInterstitial IRON --> MAX Show", "ad_Inter_iron_max",
     MAX},
    {"inter_iron_admob_inter", AdType::Inter, kAllIron, "ADMOB.Inter ADMOB.RewardInter", false,
     false, "ADMOB.ShowInterstitial", "[AdsManager] ShowInterstitial IRON --> ADMOB Show Inter",
     "ad_Inter_iron_admob_inter", ADMOB},
    {"inter_iron_admob_reward_inter", AdType::Inter, kAllIron, "ADMOB.RewardInter", false, false,
     "ADMOB.ShowRewardedInterstitial",
     "[AdsManager] ShowInterstitial IRON --> ADMOB Show Reward Inter",
     "ad_Inter_iron_admob_reward_inter", ADMOB},
    {"inter_iron_admob_banner_inter", AdType::Inter, kAllIron, "ADMOB.BannerInter", false, false,
     "ADMOB.ShowBannerInterstitial",
     "[AdsManager] ShowInterstitial IRON --> ADMOB Show Banner Inter",
     "ad_Inter_iron_admob_banner_inter", ADMOB},
    {"inter_iron_to_reward_switch", AdType::Inter, kAllIron, "IRON.Reward", false, true,
     "IRON.ShowVideoRewarded", "[AdsManager] ShowInterstitial IRON Inter --> IRON Reward",
     "ad_Inter_Reward", IRON},
    {"inter_iron_reward_without_switch", AdType::Inter, kAllIron, "IRON.Reward", false, false,
     "IRON.ShowInterstitial",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup"},
    {"inter_iron_unlisted_networks_skipped",
     AdType::Inter,
     {IRON},
     "MAX.Inter ADMOB.Inter",
     false,
     false,
     "IRON.ShowInterstitial",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup"},
    {"inter_iron_backup_inter",
     AdType::Inter,
     {IRON, ADMOB},
     "",
     false,
     false,
     "IRON.ShowInterstitial",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     true,
     true,
     true,
     "",
     "ADMOB.InitInter",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
    {"inter_iron_backup_reward_inter",
     AdType::Inter,
     {IRON, ADMOB},
     "",
     false,
     false,
     "IRON.ShowInterstitial",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     true,
     true,
     true,
     "Inter",
     "ADMOB.InitRewardInter",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init InterReward"},
    {"inter_iron_backup_banner_inter",
     AdType::Inter,
     {IRON, ADMOB},
     "",
     false,
     false,
     "IRON.ShowInterstitial",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     false,
     false,
     true,
     "",
     "ADMOB.InitBannerInter",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init InterBanner"},
    {"inter_iron_backup_all_started",
     AdType::Inter,
     {IRON, ADMOB},
     "",
     false,
     false,
     "IRON.ShowInterstitial",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     true,
     true,
     true,
     "Inter RewardInter BannerInter"},
    {"inter_iron_backup_needs_admob_listed",
     AdType::Inter,
     {IRON},
     "",
     false,
     false,
     "IRON.ShowInterstitial",
     "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     true},
    // ---- interstitial, default MAX
    {"inter_max_primary", AdType::Inter, kAllMax, "MAX.Inter", false, false, "MAX.ShowInterstitial",
     "[AdsManager] ShowInterstitial MAX Show"},
    {"inter_max_iron", AdType::Inter, kAllMax, "IRON.Inter ADMOB.Inter", false, false,
     "IRON.ShowInterstitial", "[AdsManager] ShowInterstitial MAX --> IRON Show",
     "ad_Inter_max_iron", IRON},
    {"inter_max_admob_inter", AdType::Inter, kAllMax, "ADMOB.Inter", false, false,
     "ADMOB.ShowInterstitial", "[AdsManager] ShowInterstitial MAX --> ADMOB Show",
     "ad_Inter_max_admob_reward", ADMOB},
    {"inter_max_admob_reward_inter", AdType::Inter, kAllMax, "ADMOB.RewardInter", false, false,
     "ADMOB.ShowRewardedInterstitial", "[AdsManager] ShowInterstitial MAX --> ADMOB Show",
     "ad_Inter_max_admob_reward_inter", ADMOB},
    {"inter_max_admob_banner_inter", AdType::Inter, kAllMax, "ADMOB.BannerInter", false, false,
     "ADMOB.ShowBannerInterstitial",
     "[AdsManager] ShowInterstitial MAX --> ADMOB Show Banner Inter",
     "ad_Inter_max_admob_banner_inter", ADMOB},
    {"inter_max_to_reward_switch", AdType::Inter, kAllMax, "MAX.Reward", false, true,
     "MAX.ShowVideoRewarded", "[AdsManager] ShowInterstitial MAX Inter --> MAX Reward",
     "ad_Inter_Reward", MAX},
    {"inter_max_backup_inter", AdType::Inter, kAllMax, "", false, false, "MAX.ShowInterstitial",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup", "",
     AdMediation::NONE, true, false, false, "", "ADMOB.InitInter",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
    {"inter_max_backup_reward_inter", AdType::Inter, kAllMax, "", false, false,
     "MAX.ShowInterstitial",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup", "",
     AdMediation::NONE, false, true, false, "", "ADMOB.InitRewardInter",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    {"inter_max_backup_banner_inter", AdType::Inter, kAllMax, "", false, false,
     "MAX.ShowInterstitial",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup", "",
     AdMediation::NONE, true, true, true, "Inter RewardInter", "ADMOB.InitBannerInter",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner Inter"},
    // ---- interstitial, default ADMOB (no primary row, no test switch)
    {"inter_admob_inter",
     AdType::Inter,
     {ADMOB, IRON},
     "ADMOB.Inter IRON.Inter",
     true,
     false,
     "ADMOB.ShowInterstitial",
     "[AdsManager] ShowInterstitial ADMOB show",
     "ad_Inter_max_admob_reward",
     ADMOB},
    {"inter_admob_reward_inter",
     AdType::Inter,
     {ADMOB},
     "ADMOB.RewardInter ADMOB.BannerInter",
     false,
     false,
     "ADMOB.ShowRewardedInterstitial",
     "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show",
     "ad_Inter_max_admob_reward_inter",
     ADMOB},
    {"inter_admob_banner_inter",
     AdType::Inter,
     {ADMOB},
     "ADMOB.BannerInter",
     false,
     false,
     "ADMOB.ShowBannerInterstitial",
     "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show Banner Inter",
     "ad_Inter_max_admob_banner_inter",
     ADMOB},
    {"inter_admob_to_reward_switch",
     AdType::Inter,
     {ADMOB},
     "ADMOB.Reward",
     false,
     true,
     "ADMOB.ShowVideoRewarded",
     "[AdsManager] ShowInterstitial ADMOB Inter --> ADMOB Reward",
     "ad_Inter_Reward",
     ADMOB},
    {"inter_admob_iron_never_backup",
     AdType::Inter,
     {ADMOB, IRON},
     "IRON.Inter",
     false,
     false,
     "ADMOB.ShowInterstitial",
     "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     true},
    {"inter_admob_backup_reward_inter",
     AdType::Inter,
     {ADMOB},
     "",
     false,
     false,
     "ADMOB.ShowInterstitial",
     "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     true,
     true,
     true,
     "",
     "ADMOB.InitRewardInter",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    {"inter_admob_backup_banner_inter",
     AdType::Inter,
     {ADMOB},
     "",
     false,
     false,
     "ADMOB.ShowInterstitial",
     "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     false,
     true,
     true,
     "RewardInter",
     "ADMOB.InitBannerInter",
     "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner Inter"},
    // ---- rewarded, default IRON
    {"reward_iron_primary", AdType::Reward, kAllIron, "IRON.Reward MAX.Reward", false, false,
     "IRON.ShowVideoRewarded"},
    {"reward_iron_forced_backup_to_max", AdType::Reward, kAllIron, "IRON.Reward MAX.Reward", true,
     false, "MAX.ShowVideoRewarded", "[AdsManager] ShowVideoReward IRON --> MAX",
     "ad_Reward_iron_max", MAX},
    {"reward_iron_admob_reward", AdType::Reward, kAllIron, "ADMOB.Reward ADMOB.RewardInter", false,
     false, "ADMOB.ShowVideoRewarded", "[AdsManager] ShowVideoReward IRON --> ADMOB",
     "ad_Reward_iron_admob_reward", ADMOB},
    {"reward_iron_admob_reward_inter", AdType::Reward, kAllIron, "ADMOB.RewardInter", false, false,
     "ADMOB.ShowRewardedInterstitial", "[AdsManager] ShowVideoReward IRON --> ADMOB",
     "ad_Reward_iron_admob_reward_inter", ADMOB},
    {"reward_iron_to_inter_switch", AdType::Reward, kAllIron, "IRON.Inter", false, true,
     "IRON.ShowInterstitial", "[AdsManager] ShowVideoReward IRON Reward --> IRON Inter",
     "ad_Reward_Inter", IRON},
    {"reward_iron_unlisted_max_skipped",
     AdType::Reward,
     {IRON},
     "MAX.Reward",
     false,
     false,
     "IRON.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup"},
    {"reward_iron_backup_reward", AdType::Reward, kAllIron, "", false, false,
     "IRON.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup", "",
     AdMediation::NONE, true, true, false, "", "ADMOB.InitReward",
     "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
    {"reward_iron_backup_reward_inter", AdType::Reward, kAllIron, "", false, false,
     "IRON.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup", "",
     AdMediation::NONE, true, true, false, "Reward", "ADMOB.InitRewardInter",
     "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    // ---- rewarded, default MAX
    {"reward_max_primary", AdType::Reward, kAllMax, "MAX.Reward", false, false,
     "MAX.ShowVideoRewarded"},
    {"reward_max_iron", AdType::Reward, kAllMax, "IRON.Reward ADMOB.Reward", false, false,
     "IRON.ShowVideoRewarded", "[AdsManager] ShowVideoReward MAX --> IRON", "ad_Reward_max_iron",
     IRON},
    {"reward_max_admob_reward", AdType::Reward, kAllMax, "ADMOB.Reward", false, false,
     "ADMOB.ShowVideoRewarded", "[AdsManager] ShowVideoReward MAX --> ADMOB",
     "ad_Reward_max_admob_reward", ADMOB},
    {"reward_max_admob_reward_inter", AdType::Reward, kAllMax, "ADMOB.RewardInter", false, false,
     "ADMOB.ShowRewardedInterstitial", "[AdsManager] ShowVideoReward MAX --> ADMOB RewardInter",
     "ad_Reward_max_admob_reward_inter", ADMOB},
    {"reward_max_to_inter_switch", AdType::Reward, kAllMax, "MAX.Inter", false, true,
     "MAX.ShowInterstitial", "[AdsManager] ShowVideoReward MAX Reward --> MAX Inter",
     "ad_Reward_Inter", MAX},
    {"reward_max_backup_reward", AdType::Reward, kAllMax, "", false, false, "MAX.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup", "",
     AdMediation::NONE, true, false, false, "", "ADMOB.InitReward",
     "[AdsManager] ShowInterstitial MAX Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
    // ---- rewarded, default ADMOB
    {"reward_admob_reward",
     AdType::Reward,
     {ADMOB},
     "ADMOB.Reward ADMOB.RewardInter",
     true,
     false,
     "ADMOB.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward ADMOB Show",
     "ad_Reward_iron_admob_reward",
     ADMOB},
    {"reward_admob_reward_inter",
     AdType::Reward,
     {ADMOB},
     "ADMOB.RewardInter",
     false,
     false,
     "ADMOB.ShowRewardedInterstitial",
     "[AdsManager] ShowVideoReward ADMOB --> ADMOB RewardInter",
     "ad_Reward_iron_admob_reward_inter",
     ADMOB},
    {"reward_admob_to_inter_switch",
     AdType::Reward,
     {ADMOB},
     "ADMOB.Inter",
     false,
     true,
     "ADMOB.ShowInterstitial",
     "[AdsManager] ShowVideoReward ADMOB Reward --> ADMOB Inter",
     "ad_Reward_Inter",
     ADMOB},
    {"reward_admob_starts_reward_without_switches",
     AdType::Reward,
     {ADMOB},
     "",
     false,
     false,
     "ADMOB.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     false,
     false,
     false,
     "",
     "ADMOB.InitReward",
     "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
    {"reward_admob_backup_reward_inter",
     AdType::Reward,
     {ADMOB},
     "",
     false,
     false,
     "ADMOB.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     false,
     true,
     false,
     "Reward",
     "ADMOB.InitRewardInter",
     "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    {"reward_admob_all_started",
     AdType::Reward,
     {ADMOB},
     "",
     false,
     false,
     "ADMOB.ShowVideoRewarded",
     "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     "",
     AdMediation::NONE,
     true,
     true,
     true,
     "Reward RewardInter"},
};

bool Has(const std::string& words, const std::string& word) {
    std::istringstream in(words);
    for (std::string w; in >> w;)
        if (w == word) return true;
    return false;
}

class Routes : public AdsHarness, public ::testing::WithParamInterface<RouteCase> {
  protected:
    void SetUp() override {
        AdsHarness::SetUp();
        AdsManager::RegisterNetwork(IRON, &iron);
        AdsManager::RegisterNetwork(MAX, &max);
        AdsManager::RegisterNetwork(ADMOB, &admob);
        AdsManager::GameConfig()->adShowFromLevel(0);
    }
    ScriptedNetwork* Net(const std::string& name) {
        return name == "IRON" ? &iron : name == "MAX" ? &max : &admob;
    }
    void Script(const RouteCase& c) {
        settings->adsNetWork = c.list;
        std::istringstream in(c.ready);
        for (std::string w; in >> w;) {
            auto dot = w.find('.');
            auto* n = Net(w.substr(0, dot));
            auto f = w.substr(dot + 1);
            (f == "Inter"         ? n->inter
             : f == "Reward"      ? n->reward
             : f == "RewardInter" ? n->rewardInter
                                  : n->bannerInter) = true;
        }
        admob.initInter = Has(c.started, "Inter");
        admob.initReward = Has(c.started, "Reward");
        admob.initRewardInter = Has(c.started, "RewardInter");
        admob.initBannerInter = Has(c.started, "BannerInter");
        AdsManager::TestForceBackup = c.forceBackup;
        auto cfg = AdsManager::GameConfig();
        cfg->forceInterToReward = cfg->forceRewardToInter = c.formatSwitch;
        cfg->adUseBackup = c.adUseBackup;
        cfg->adUseBackupRewardInter = c.backupRewardInter;
        cfg->adUseBackupBannerInter = c.backupBannerInter;
    }

    std::vector<std::string> calls;
    ScriptedNetwork iron{"IRON", calls}, max{"MAX", calls}, admob{"ADMOB", calls};
};

TEST_P(Routes, RequestEndsInTheTablesCallLineEventAndBackupStart) {
    const auto& c = GetParam();
    Script(c);
    if (c.request == AdType::Inter)
        AdsManager::ShowInterstitial(nullptr, "ShowInterMain", "default", false);
    else
        AdsManager::ShowVideoReward(nullptr, "RewardCoins", "default");

    std::vector<std::string> shows;
    for (auto& call : calls)
        if (call.find(".Show") != std::string::npos) shows.push_back(call);
    ASSERT_EQ(shows, std::vector<std::string>{c.call});

    if (*c.warning) {
        EXPECT_TRUE(log.Contains(c.warning)) << c.warning;
    }
    // Route events carry the request's type name as spelled; status events are lower case.
    const std::string prefix = c.request == AdType::Inter ? "ad_Inter_" : "ad_Reward_";
    std::vector<std::string> routeEvents;
    for (auto& e : events)
        if (e.name.rfind(prefix, 0) == 0) routeEvents.push_back(e.name);
    if (*c.event) {
        ASSERT_EQ(routeEvents, std::vector<std::string>{c.event});
        auto* e = Find(c.event);
        EXPECT_EQ(e->Param("ad_platform"), Name(c.eventNetwork));
        EXPECT_EQ(e->Param("id"), "none");
        EXPECT_EQ(e->Param("type"), Name(c.request));
    } else {
        EXPECT_TRUE(routeEvents.empty());
    }

    std::vector<std::string> starts;
    for (auto& call : calls)
        if (call.rfind("ADMOB.Init", 0) == 0 || call.rfind("ADMOB.DOInit", 0) == 0)
            starts.push_back(call);
    if (*c.starter) {
        EXPECT_EQ(starts, (std::vector<std::string>{"ADMOB.DOInit", c.starter}));
        EXPECT_TRUE(log.Contains(c.backupLine)) << c.backupLine;
    } else {
        EXPECT_TRUE(starts.empty());
        EXPECT_FALSE(log.ContainsPart("NOT AVAIABLE --> ADMOB Init"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Routes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Routes, BannerInterstitialClosesAfterTenSecondsAndNamesDefaultToDefault) {
    settings->adsNetWork = {ADMOB};
    admob.bannerInter = true;
    AdsManager::ShowInterstitial(nullptr, "", std::nullopt, false);
    EXPECT_EQ(admob.lastTimeClose, 10);
    EXPECT_EQ(admob.lastPlacement, "default");
    EXPECT_EQ(admob.lastItem, "default");
}

TEST_F(Routes, UnknownDefaultNetworkAnswersNotAvailable) {
    settings->adsNetWork = {};
    std::vector<std::pair<AdEvent, AdType>> got;
    auto cb = [&](AdEvent e, AdType t) { got.emplace_back(e, t); };
    AdsManager::ShowInterstitial(cb, "ShowInterMain", "default", false);
    AdsManager::ShowVideoReward(cb, "RewardCoins", "default");
    EXPECT_TRUE(log.Contains(
        "[AdsManager] ShowInterstitial Show --> NOT AVAIABLE ------------------------------"));
    EXPECT_TRUE(log.Contains(
        "[AdsManager] ShowVideoReward --> NOT AVAIABLE ------------------------------"));
    EXPECT_EQ(got, (std::vector<std::pair<AdEvent, AdType>>{
                       {AdEvent::ShowNotAvailable, AdType::Inter},
                       {AdEvent::ShowNotAvailable, AdType::Reward}}));
    EXPECT_TRUE(Sent("ad_inter_shownotavailable"));
    EXPECT_TRUE(Sent("ad_reward_shownotavailable"));
}

TEST_F(Routes, NetworkWithoutAdapterAnswersLikeAnAdapterWithoutInstance) {
    AdsManager::UnregisterNetwork(IRON, nullptr);
    settings->adsNetWork = {IRON};
    std::vector<std::pair<AdEvent, AdType>> got;
    AdsManager::ShowVideoReward([&](AdEvent e, AdType t) { got.emplace_back(e, t); }, "x", "y");
    EXPECT_TRUE(log.Contains("IRON instance NULL"));
    EXPECT_EQ(
        got,
        (std::vector<std::pair<AdEvent, AdType>>{{AdEvent::ShowNotAvailable, AdType::Reward}}));
}

}  // namespace
}  // namespace wy::test
