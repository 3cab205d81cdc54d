// The bot plays all ten shipped levels with different vehicles, each level within a bounded game
// time, and a seed repeats a run exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "app/Bot.h"
#include "core/GameDefault.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

constexpr double kLevelLimit = 120;  // game seconds a level may take

class BotRun : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        Harness::TearDown();
        PlayerPrefs::DeleteAll();
    }
    // Plays levels from..to with `vehicle`; returns what the bot saw.
    BotStats Play(int vehicle, int from, int to, uint64_t seed) {
        Random::Seed(seed);
        Settings::Set("bot.vehicle", vehicle);
        Settings::Set("bot.level_seconds", static_cast<int>(kLevelLimit));
        Options o;
        o.headless = o.autoplay = true;
        o.levelFrom = from;
        o.levelTo = to;
        // Each run a fresh player: its own save file.
        o.dataDir = (dataDir.path() / ("run" + std::to_string(++runs))).string();
        std::filesystem::create_directories(o.dataDir);
        EXPECT_TRUE(BootGame(o));
        Bot bot(o);
        bot.Begin();
        double end = Time::time() + (to - from + 1) * (kLevelLimit + 10);
        while (!bot.Done() && Time::time() < end) {
            Engine::Step();
            bot.Tick();
        }
        EXPECT_TRUE(bot.Done());
        return bot.stats();
    }
    int runs = 0;
};

class BotVehicles : public BotRun, public ::testing::WithParamInterface<int> {};

TEST_P(BotVehicles, CompletesEveryLevelWithinItsTime) {
    auto stats = Play(GetParam(), 1, 10, 7);
    EXPECT_EQ(stats.levelsPlayed, 10);
    EXPECT_EQ(stats.levelsCompleted, 10);
    ASSERT_EQ(stats.levels.size(), 10u);
    for (const auto& l : stats.levels) {
        SCOPED_TRACE(l.level);
        EXPECT_TRUE(l.completed);
        EXPECT_LT(l.gameSeconds, kLevelLimit);
    }
    EXPECT_EQ(GameDefault::LevelOpen(), 10) << "every level opened the next";
    EXPECT_EQ(GameDefault::SelectVehicle(), GetParam()) << "driven with the vehicle asked for";
}

// The default vehicle, a light fast one and the heaviest.
INSTANTIATE_TEST_SUITE_P(Catalogue, BotVehicles, ::testing::Values(0, 3, 10));

TEST_F(BotRun, TheSameSeedPlaysTheSameRun) {
    auto a = Play(0, 1, 3, 11);
    double timeA = Time::time();
    auto framesA = Time::frameCount();
    // A second process on a fresh player.
    Harness::TearDown();
    SetUp();
    auto b = Play(0, 1, 3, 11);
    EXPECT_EQ(Time::frameCount(), framesA);
    EXPECT_DOUBLE_EQ(Time::time(), timeA);
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (size_t i = 0; i < a.levels.size(); ++i) {
        EXPECT_DOUBLE_EQ(a.levels[i].gameSeconds, b.levels[i].gameSeconds);
        EXPECT_EQ(a.levels[i].flips, b.levels[i].flips);
    }
}

}  // namespace
}  // namespace wy
