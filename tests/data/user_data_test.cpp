// The profile's setter rules and the user properties they report.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "analytics/AnalyticsHarness.h"
#include "data/UserData.h"
#include "platform/Random.h"

namespace wy {
namespace {

// Each test starts with a new `user` and judges a setter by what it sent to the analytics sink as
// well as by what it stored.
class Profile : public test::AnalyticsHarness {
  protected:
    // The base set-up comes first and the services start on top of it, so both are in place before
    // a test body calls a setter on `user`.
    void SetUp() override {
        AnalyticsHarness::SetUp();
        StartServices();
    }
    // (name, value) of every user property reported so far.
    std::vector<std::pair<std::string, std::string>> Reported() const {
        // Keeps the sink's order and starts from the beginning of the test, so each expected list
        // is the complete history up to that point, not just what the last call added.
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& l : SinkLines())
            if (l["kind"] == "user_property")
                out.emplace_back(l["name"], l["params"]["value"].get<std::string>());
        return out;
    }
    using Reports = std::vector<std::pair<std::string, std::string>>;
    UserData user;
};

// A flag reports when its value differs from the stored one. False is already the stored value of
// `isNew`, so the first call sends nothing, and the second of two equal calls adds nothing either.
TEST_F(Profile, FlagsReportOnlyRealChanges) {
    user.isNew(false);
    EXPECT_TRUE(Reported().empty());
    user.isNew(true);
    user.isNew(true);
    std::vector<bool> vip, removed;
    auto a = UserDataBase::OnVIPChanged.Add([&](bool v) { vip.push_back(v); });
    auto b = UserDataBase::OnRemovedAdsChanged.Add([&](bool v) { removed.push_back(v); });
    user.isVIP(true);
    user.isVIP(true);
    // Going on and then off again makes two reports, in contrast to the repeated VIP write above,
    // which makes one.
    user.isRemovedAds(true);
    user.isRemovedAds(false);
    // The events belong to the class and not to `user`, and the callbacks hold references to local
    // vectors, so they are disconnected before those vectors go out of scope.
    a.Disconnect();
    b.Disconnect();
    EXPECT_EQ(Reported(), (Reports{{"is_new", "True"},
                                   {"is_vip", "True"},
                                   {"is_removed_ads", "True"},
                                   {"is_removed_ads", "False"}}));
    EXPECT_EQ(vip, std::vector<bool>{true});
    EXPECT_EQ(removed, (std::vector<bool>{true, false}));
}

TEST_F(Profile, BalancesKeepEarnAndSpendAndReportInOrder) {
    // Writing the field directly gives a starting balance without a report; the expected list
    // below has no entry for 100.
    user._totalSoftCurrency = 100;
    std::vector<std::pair<int, int>> changes;
    auto t = UserDataBase::OnSoftCurrencyChanged.Add(
        [&](int change, int value) { changes.emplace_back(change, value); });
    // From 100 to 70 is a spend of 30, and from 70 to 120 an earning of 50. The second 120 changes
    // nothing and so notifies nobody. The event carries the size of the change without a sign: 30
    // for the drop, not -30.
    user.totalSoftCurrency(70);
    user.totalSoftCurrency(120);
    user.totalSoftCurrency(120);
    t.Disconnect();
    EXPECT_EQ(user._totalSoftSpend, 30);
    EXPECT_EQ(user._totalSoftEarn, 50);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{30, 70}, {50, 120}}));
    user._totalHardCurrency = 10;
    user.totalHardCurrency(25);
    // From 25 down to -5 counts as a spend of 30.
    user.totalHardCurrency(-5);  // no bound: the currency manager checks before spending
    EXPECT_EQ(user._totalHardEarn, 15);
    EXPECT_EQ(user._totalHardSpend, 30);
    // Each change makes two reports, first the amount moved and then the new balance.
    EXPECT_EQ(Reported(), (Reports{{"soft_currency_spend", "30"},
                                   {"soft_currency", "70"},
                                   {"soft_currency_earn", "50"},
                                   {"soft_currency", "120"},
                                   {"hard_currency_earn", "15"},
                                   {"hard_currency", "25"},
                                   {"hard_currency_spend", "30"},
                                   {"hard_currency", "-5"}}));
}

// Zero and negative values leave the counter and the report list alone, which is why `totalPlay`
// and `adBanner` have no entry below. A repeated value, such as the second session 5, is reported
// once.
TEST_F(Profile, CountersIgnoreValuesBelowOneAndRepeats) {
    user.totalPlay(0);
    user.totalPlay(-4);
    user.session(5);
    user.session(5);
    user.totalTimePlay(90);
    user.adInterstitial(2);
    user.adRewarded(1);
    user.adBanner(0);
    user.versionInstall(42);
    user.versionInstall(42);
    user.versionCurrent(43);
    EXPECT_EQ(user.totalPlay(), 0);
    EXPECT_EQ(Reported(), (Reports{{"session", "5"},
                                   {"total_timeplay", "90"},
                                   {"ad_interstitial", "2"},
                                   {"ad_rewarded", "1"},
                                   {"version_install", "42"},
                                   {"version_current", "43"}}));
}

TEST_F(Profile, AbTestGroupIsDrawnOnceAndNeverChanges) {
    // The seed makes the draw repeatable, but the test accepts any of the three groups, so it
    // doesn't depend on which one this seed gives.
    Random::Seed(7);
    const std::string group = user.abTesting();
    EXPECT_TRUE(group == "A" || group == "B" || group == "C");
    // Picks a group that surely differs from the drawn one (C when B was drawn, otherwise B);
    // writing the same group back would prove nothing.
    user.abTesting(std::string(group == "B" ? "C" : "B"));
    EXPECT_EQ(user.abTesting(), group);
    UserData other;
    other.abTesting(std::string());  // empty is ignored
    other.abTesting(std::string("B"));
    EXPECT_EQ(other.abTesting(), "B");
    // One report for each profile: the drawn group for the first and the assigned one for the
    // second. The refused writes add none.
    EXPECT_EQ(Reported(), (Reports{{"ab_testing", group}, {"ab_testing", "B"}}));
}

TEST_F(Profile, RatingValuesRepairAndLevelPointNeverGoesNegative) {
    user.levelPoint(-3);
    EXPECT_EQ(user.levelPoint(), 0);
    user.loseStreak(2);
    // Setting a win streak clears the lose streak of 2 set just before.
    user.winStreak(3);
    EXPECT_EQ(user.loseStreak(), 0);
    // Three wins from a level point of 0 give 0.3, which is 0.1 a win.
    user.SetLevelPoint();
    EXPECT_FLOAT_EQ(user.levelPoint(), 0.3f);
    EXPECT_TRUE(log.Contains("Set Level Point: winStreak: 3 loseStreak: 0 levelPoint: 0.3"));

    UserData u;
    // The fields are written directly to set up a profile whose points for a win and a loss are
    // both zero. SetLevelPoint puts 0.1 and -1 in their place; one loss then takes 0.5 to -0.5,
    // which is stored as 0.
    u._levelPoint = 0.5f;
    u._winPoint = 0;
    u._losePoint = 0;
    u.loseStreak(1);
    u.SetLevelPoint();
    EXPECT_FLOAT_EQ(u._winPoint, 0.1f);
    EXPECT_FLOAT_EQ(u._losePoint, -1);
    EXPECT_EQ(u.levelPoint(), 0);
}

}  // namespace
}  // namespace wy
