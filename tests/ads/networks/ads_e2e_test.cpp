// The game with its ad layer end to end: the bot plays levels while the simulated networks
// fill every request, none, or cannot be reached.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testkit/Harness.h"

namespace wy::test {
namespace {

struct GameRun {
    int exitCode = -1;
    std::string log;
    nlohmann::json summary;
    // Seconds the game stood still: real frame time (60 frames a second) less game time.
    double PausedSeconds() const {
        return summary["frames"].get<double>() / 60.0 - summary["game_seconds"].get<double>();
    }
    size_t Count(const std::string& part) const {
        size_t n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
        return n;
    }
};

GameRun Play(const TempDir& dir, double fill, const std::string& internet) {
    nlohmann::json settings = {
        {"sdk",
         {{"internet", internet},
          {"admob", {{"fill_rate", fill}, {"latency_s", 0.5}, {"watch_s", 5.0}}},
          {"ironsource", {{"fill_rate", fill}, {"latency_s", 0.5}, {"watch_s", 5.0}}}}}};
    std::ofstream(dir.path() / "ads.json") << settings.dump();
    const std::string cmd = std::string(WY_GAME_BINARY) +
                            " --headless --autoplay --levels 1-3 --seed 7 --data-dir " + dir.str() +
                            " --settings " + dir.str() + "/ads.json --summary " + dir.str() +
                            "/summary.json 2>" + dir.str() + "/log.txt";
    GameRun run;
    run.exitCode = WEXITSTATUS(std::system(cmd.c_str()));
    std::ifstream log(dir.path() / "log.txt");
    std::stringstream ss;
    ss << log.rdbuf();
    run.log = ss.str();
    std::ifstream summary(dir.path() / "summary.json");
    if (summary) run.summary = nlohmann::json::parse(summary, nullptr, false);
    return run;
}

std::string Tail(const std::string& log) {
    return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

TEST(AdsEndToEnd, FilledNetworksShowPacedAdsAndPlayGoesOn) {
    TempDir dir;
    GameRun run = Play(dir, 1.0, "wifi");
    ASSERT_EQ(run.exitCode, 0) << Tail(run.log);
    EXPECT_EQ(run.summary["levels_completed"], 3) << Tail(run.log);
    const int inter = run.summary["ads"]["inter_shown"];
    const int reward = run.summary["ads"]["reward_shown"];
    // The bot takes the rewards the result screens offer, and breaks in play bring interstitials.
    EXPECT_GE(inter, 1);
    EXPECT_GE(reward, 1);
    // The summary counts exactly the full-screen ads the networks report shown to the end.
    // The splash's opening interstitial is one of them.
    const size_t opening = run.Count("----------ADMOB InterOpen ShowSuccess");
    EXPECT_EQ(opening, 1u);
    EXPECT_EQ(static_cast<size_t>(inter), run.Count("----------IRON Inter ShowSuccess") +
                                              run.Count("----------ADMOB Inter ShowSuccess") +
                                              run.Count("----------ADMOB InterBanner ShowSuccess") +
                                              run.Count("----------ADMOB AppOpen ShowSuccess") +
                                              opening);
    EXPECT_EQ(static_cast<size_t>(reward),
              run.Count("----------IRON Reward ShowSuccess") +
                  run.Count("----------ADMOB Reward ShowSuccess") +
                  run.Count("----------ADMOB InterReward ShowSuccess"));
    // Pacing: the first break comes before any level is complete, some requests come too soon
    // after the last ad, and only the requests the policy lets through reach a network.
    EXPECT_GT(run.Count("totalComplete/adShowFromLevel 0/1 --> return"), 0u);
    EXPECT_GT(run.Count("IsTime False"), 0u);
    EXPECT_EQ(run.Count("[AdsManager] ShowInterstitial IRON Show"), inter - opening);
    // Each ad held the game still for its watch time, in real frames, and for nothing more.
    EXPECT_NEAR(run.PausedSeconds(), 5.0 * (inter + reward), 0.5);
    // Every ad that went up came down again.
    EXPECT_EQ(run.Count("----------IRON Inter Show \n"), inter - opening);
    EXPECT_EQ(run.Count("----------IRON Inter Show \n"), run.Count("----------IRON Inter Close"));
    EXPECT_EQ(run.Count("----------IRON Reward Show \n"), run.Count("----------IRON Reward Close"));
}

TEST(AdsEndToEnd, EmptyNetworksFallBackAndNeverHoldTheGame) {
    TempDir dir;
    GameRun run = Play(dir, 0.0, "wifi");
    ASSERT_EQ(run.exitCode, 0) << Tail(run.log);
    EXPECT_EQ(run.summary["levels_completed"], 3) << Tail(run.log);
    EXPECT_EQ(run.summary["ads"]["inter_shown"], 0);
    EXPECT_EQ(run.summary["ads"]["reward_shown"], 0);
    EXPECT_GT(run.Count("----------IRON Inter LoadNotAvaiable"), 0u);
    EXPECT_GT(run.Count("----------IRON Inter ShowNotAvailable"), 0u);
    EXPECT_GT(run.Count("----------IRON Reward ShowNotAvailable"), 0u);
    EXPECT_GT(run.Count("ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup"),
              0u);
    EXPECT_NEAR(run.PausedSeconds(), 0, 0.1);  // nothing held the game
    // Reloads stop at the configured maximum instead of asking the network forever.
    EXPECT_GT(run.Count("re-trying in 15 seconds 3/3"), 0u);
}

TEST(AdsEndToEnd, OfflineRunShowsNothingAndSaysWhy) {
    TempDir dir;
    GameRun run = Play(dir, 1.0, "none");
    ASSERT_EQ(run.exitCode, 0) << Tail(run.log);
    EXPECT_EQ(run.summary["levels_completed"], 3) << Tail(run.log);
    EXPECT_EQ(run.summary["ads"]["inter_shown"], 0);
    EXPECT_EQ(run.summary["ads"]["reward_shown"], 0);
    EXPECT_GT(run.Count("----------IRON Inter LoadNoInternet"), 0u);
    EXPECT_GT(run.Count("----------IRON Reward ShowNoInternet"), 0u);
    EXPECT_EQ(run.Count("----------IRON Inter Show \n"), 0u);
    EXPECT_NEAR(run.PausedSeconds(), 0, 0.1);
}

}  // namespace
}  // namespace wy::test
