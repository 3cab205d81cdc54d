/*
 * Calls the ad reporting functions of AdsManager against the simulated services and reads the
 * outcome back from the sink file. Status events and paid impressions are looked up under the
 * firebase service and attribution events under appsflyer, so one sink serves both checks. The
 * services must be installed first, and the Firebase front must be running before status events or
 * impressions can reach the sink. Lines pile up in call order within a test, so the checks by
 * index and by position depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "analytics/AnalyticsHarness.h"

namespace wy {
namespace {

using nlohmann::json;

// The ad reports through the real front and clients, as the game sends them.
class AdReports : public test::AnalyticsHarness {
  protected:
    void SetUp() override { AnalyticsHarness::SetUp(); }
    void TearDown() override { AnalyticsHarness::TearDown(); }
    // Rereads the whole sink on each call and keeps file order, so a comparison with a list checks
    // order and count as well as names. Events sent earlier in the same test are included.
    std::vector<std::string> Names(const std::string& service) const {
        std::vector<std::string> out;
        for (auto& l : SinkLines())
            if (l["service"] == service) out.push_back(l["name"]);
        return out;
    }
};

TEST_F(AdReports, StatusEventsFollowTheFrontsRules) {
    StartServices();
    StartFront();
    auto p = AdsManager::ParamsBase(AdType::Reward, "ShowInterMain", "Default", AdMediation::ADMOB,
                                    "ca-app-pub-X/1");
    AdsManager::LogEvent(AdType::Reward, AdEvent::ShowSuccess, &p);
    AdsManager::LogEventError(AdType::Inter, AdEvent::LoadNotAvaiable, &p);
    // The load time goes out as text rounded to one decimal, so 2.36 arrives as "2.4".
    AdsManager::LogEventLoadTime(AdType::Inter, 2.36);
    // No parameters are passed here, yet the event still carries a placement, which is checked
    // below as "default".
    AdsManager::LogEvent(AdType::InterBanner, AdEvent::Close);
    EXPECT_EQ(Names("firebase"),
              (std::vector<std::string>{"ad_reward_showsuccess", "ad_error_inter_loadnotavaiable",
                                        "ad_load_inter", "ad_interbanner_close"}));
    auto lines = SinkLines();
    const json& params = lines[0]["params"];
    EXPECT_EQ(params["internet"], "wifi");
    // The placement and the id are lower-cased without gaining underscores, while the platform is
    // split at its capitals: ShowInterMain gives showintermain, but ADMOB gives a_d_m_o_b.
    EXPECT_EQ(params["placement"], "showintermain");
    EXPECT_EQ(params["ad_platform"], "a_d_m_o_b");
    EXPECT_EQ(params["type"], "reward");
    EXPECT_EQ(params["id"], "ca-app-pub-x/1");
    EXPECT_EQ(lines[2]["params"], json::parse(R"({"load_time":"2.4"})"));
    EXPECT_EQ(lines[3]["params"]["placement"], "default");
}

TEST_F(AdReports, PaidImpressionsGoStraightToTheClientWithTypedValues) {
    StartServices();
    // Before Analytics runs an impression is only logged.
    AdsManager::LogImpressionData(
        AdMediation::IRON,
        AdsManager::IronImpression{"PixelAds", "rewarded_video", "Bidding", "DE", 0.012, 0.5});
    EXPECT_TRUE(
        log.Contains("--------> ad_impression IRON PixelAds rewarded_video Bidding 0.01200 USD"));
    EXPECT_TRUE(SinkLines().empty());

    StartFront();
    // The amount is in millionths of the currency unit, so 25000 arrives as 0.025 EUR.
    AdsManager::LogImpressionData(AdMediation::ADMOB, AdsManager::AdmobPaidValue{25000, "EUR"});
    // One paid impression yields two events, in this order.
    EXPECT_EQ(Names("firebase"), (std::vector<std::string>{"ad_impression", "paid_ad_impression"}));
    const json p = SinkLines()[0]["params"];
    EXPECT_EQ(p, json::parse(R"({"is_connected":"wifi","ad_platform":"a_d_m_o_b",
        "ad_source":"pixel_ads","ad_unit_name":"rewarded_video","ad_format":"bidding",
        "value":0.025,"currency":"EUR","country":"DE","lifetime_revenue":0.5})"));
    EXPECT_TRUE(p["value"].is_number_float());

    DebugMode::IsOn(true);
    AdsManager::LogImpressionData(AdMediation::ADMOB, AdsManager::AdmobPaidValue{1000, "EUR"});
    // The two lines sent before the debug mode was switched on are still in the file, so an
    // unchanged count means that the last impression was dropped.
    EXPECT_EQ(SinkLines().size(), 2u);
}

TEST_F(AdReports, AttributionEventsFollowTheTable) {
    StartServices();
    struct Case {
        AdType type;
        AdEvent event;
        std::vector<std::string> sent;
    };
    // An empty list means that the pair of type and event sends nothing. A successful show can
    // send two events, the attribution name first and the ad_ name second.
    const std::vector<Case> cases = {
        {AdType::Inter, AdEvent::Show, {"af_inters_ad_eligible"}},
        {AdType::Inter, AdEvent::ShowSuccess, {"af_inters_displayed", "ad_inter"}},
        {AdType::Reward, AdEvent::ShowSuccess, {"af_rewarded_ad_displayed", "ad_reward"}},
        {AdType::Rectangle, AdEvent::ShowSuccess, {"af_rectanggle_ad_displayed", "ad_rectangle"}},
        {AdType::AppOpen, AdEvent::Show, {"af_appopen_ad_eligible"}},
        {AdType::InterBanner, AdEvent::ShowSuccess, {"ad_interbanner"}},
        {AdType::InterBanner, AdEvent::Show, {}},
        {AdType::Inter, AdEvent::Close, {}},
    };
    // The sink is not emptied between cases, so each case compares only the names past this mark.
    // After the first case it is 1, and the second case must then add exactly its two names from
    // index 1 on.
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.type)) + " " + std::string(Name(c.event)));
        AdsManager::LogAppsFlyer(c.type, c.event, "ShowInterMain", "Default");
        auto names = Names("appsflyer");
        EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(seen), names.end()),
                  c.sent);
        seen = names.size();
    }
    // The last two cases send nothing, so the last line comes from the InterBanner ShowSuccess
    // case.
    EXPECT_EQ(SinkLines().back()["params"],
              json::parse(R"({"placement":"showintermain","item":"default","internet":"wifi"})"));
}

}  // namespace
}  // namespace wy
