// The currency manager (balances in the profile, saves, labels and particle flights) and the
// AI difficulty line-ups.

#include <gtest/gtest.h>

#include "analytics/AnalyticsHarness.h"
#include "core/GameStateManager.h"
#include "data/AIGameLevel.h"
#include "data/CurrencyManager.h"
#include "data/DataManager.h"
#include "platform/Settings.h"

namespace wy {
namespace {

// Checks the currency manager and the AI line-ups through static calls that act on a live
// component. The Currency fixture builds the game state, manager, labels and data root, then runs
// one frame; its tests change balances and advance time to watch the labels follow, with the
// profile and the log as further evidence. AIDifficulty needs only an AIGameLevel object, whose
// public tuning fields a test edits directly. The conversion test uses no fixture, so it runs
// without a manager.
class Currency : public test::AnalyticsHarness {
  protected:
    void SetUp() override {
        AnalyticsHarness::SetUp();
        StartServices();
        StartFront();
        Settings::Clear();
        Settings::Set("app.package_id", "com.test.game");
        FileData::persistentDataPath = dataDir.path();
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        manager = GameObject::Create("Currency")->AddComponent<CurrencyManager>();
        soft = GameObject::Create("Soft")->AddComponent<Text>();
        hard = GameObject::Create("Hard")->AddComponent<Text>();
        manager->softLabel = soft;
        manager->hardLabel = hard;
        GameObject::Create("DataManager")->AddComponent<DataManager>();
        RunFrames(1);
    }
    void TearDown() override {
        AnalyticsHarness::TearDown();
        FileData::persistentDataPath.clear();
        Settings::Clear();
    }

    CurrencyManager* manager = nullptr;
    Text* soft = nullptr;
    Text* hard = nullptr;
};

// Counts saves by their log lines, so it measures reported saves rather than changes to the file.
// The fixture's log covers the whole test, which makes every count cumulative.
size_t SaveCount(const LogCapture& log) {
    size_t n = 0;
    for (const auto& t : log.Texts())
        if (t.starts_with("[FileData] Save Done: ")) ++n;
    return n;
}

TEST_F(Currency, BalancesNeverGoBelowZeroAndEveryChangeSaves) {
    CurrencyManager::TotalSoft(300);
    EXPECT_EQ(SaveCount(log), 1u);
    CurrencyManager::TotalSoft(300);  // unchanged: no report, no save
    EXPECT_EQ(SaveCount(log), 1u);
    RunFor(1);
    EXPECT_EQ(soft->text, "0");  // counted on load, before the balance was set

    // 300 - 500 gives -200, which is stored and saved before the balance is lifted to 0 and saved
    // again, so the count goes from 1 to 3. The lift is booked as 200 earned, which keeps earned
    // minus spent equal to the balance: 500 - 500 = 0.
    CurrencyManager::AddSoft(-500);
    EXPECT_EQ(CurrencyManager::TotalSoft(), 0);
    EXPECT_EQ(SaveCount(log), 3u);  // -200 first, then 0
    auto user = DataManager::UserData();
    EXPECT_EQ(user->_totalSoftSpend, 500);
    EXPECT_EQ(user->_totalSoftEarn, 300 + 200);
    RunFrames(1);
    EXPECT_GT(std::stoi(soft->text), 250);  // counting down from the old balance, no particles
    RunFor(1);
    EXPECT_EQ(soft->text, "0");

    // Level and VIP amounts both land in the soft balance, 50 + 7 = 57, while Hard has its own.
    CurrencyManager::Add(50, CurrencyType::Level);
    CurrencyManager::Add(7, CurrencyType::VIP);
    CurrencyManager::Add(20, CurrencyType::Hard);
    EXPECT_EQ(CurrencyManager::TotalSoft(), 57);
    EXPECT_EQ(CurrencyManager::TotalHard(), 20);
    // The instance method takes no currency type and adds to both balances at once.
    manager->Add(1);
    EXPECT_EQ(CurrencyManager::TotalSoft(), 58);
    EXPECT_EQ(CurrencyManager::TotalHard(), 21);
    EXPECT_EQ(CurrencyManager::SoftName(), "Cash");
    EXPECT_EQ(CurrencyManager::HardName(), "Token");
}

TEST_F(Currency, ParticlesFlyToTheLabelBeforeItCounts) {
    auto* fx = GameObject::Create("HardFx")->AddComponent<ParticleLockAt>();
    auto* landing = GameObject::Create("HardPos");
    landing->transform().position({5, 0, 0});
    // A manager set up with particles hears them from its start.
    auto* withFx = GameObject::Create("Currency")->AddComponent<CurrencyManager>();
    // The particle fields are set before the next frame runs, because the manager subscribes to
    // them when it starts.
    withFx->hardLabel = hard;
    withFx->hardParticle = fx;
    withFx->hardFXPos = landing;
    RunFor(1);
    // Setting a balance outright moves neither label nor particles, so the label still reads 0
    // when the flight begins.
    CurrencyManager::TotalHard(10);
    RunFor(1);
    ASSERT_EQ(hard->text, "0");

    // HardChanged holds the 20 in flight until landing, although the balance is already 10 + 20 =
    // 30. At 0.3 s the label is untouched, by 0.7 s the particles have landed, and the label then
    // counts up to the full 30, not just the 20 added.
    CurrencyManager::AddHard(20);
    EXPECT_EQ(CurrencyManager::TotalHard(), 30);
    EXPECT_EQ(CurrencyManager::HardChanged, 20);
    EXPECT_EQ(fx->to(), (Vector3{5, 0, 0}));  // no end point: the label's landing point
    RunFor(0.3);
    EXPECT_EQ(hard->text, "0");  // still flying
    RunFor(0.4);
    EXPECT_EQ(CurrencyManager::HardChanged, 0);  // landed
    RunFor(1);
    EXPECT_EQ(hard->text, "30");
}

TEST_F(Currency, EarnedCountersClearWhenARunStartsOrEnds) {
    const std::pair<const char*, std::function<void()>> states[] = {
        {"Main", [] { GameStateManager::Main(true, {}); }},
        {"Init", [] { GameStateManager::Init({}); }},
        {"Restart", [] { GameStateManager::Restart({}); }},
        {"Next", [] { GameStateManager::Next({}); }},
    };
    for (const auto& [name, enter] : states) {
        // Refilled in every round, so that a state cannot pass on zeros left by the one before it.
        CurrencyManager::SoftEarned = 5;
        CurrencyManager::HardEarned = 6;
        enter();
        EXPECT_EQ(CurrencyManager::SoftEarned, 0) << name;
        EXPECT_EQ(CurrencyManager::HardEarned, 0) << name;
    }
    // Play is not a clearing state: what was earned before it stays.
    CurrencyManager::SoftEarned = 5;
    GameStateManager::Play({});
    EXPECT_EQ(CurrencyManager::SoftEarned, 5);
}

TEST(CurrencyConversions, RoundTowardZero) {
    // Ten soft make one hard. -15 is -1.5, which truncates to -1 where rounding down would give
    // -2.
    EXPECT_EQ(CurrencyManager::ConvertSortToHard(-15), -1);
    EXPECT_EQ(CurrencyManager::ConvertSortToHard(19), 1);
    EXPECT_EQ(CurrencyManager::ConvertVIPToHard(3), 300);
    CurrencyManager::AddSoft(10);  // without a manager: nothing, no crash
}

// --- AI difficulty -----------------------------------------------------------------------

class AIDifficulty : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        // No frame is run here: the static calls find the component as soon as it is added.
        ai = GameObject::Create("AI")->AddComponent<AIGameLevel>();
    }
    AIGameLevel* ai = nullptr;
};

// Shortens a line-up to the first letter of each tier name, in list order, so the expected values
// also fix the order of strength.
std::string Types(const std::vector<AILevelData>& list) {
    std::string out;
    for (const auto& e : list) out += std::string(Name(e.type)).substr(0, 1);
    return out;
}

TEST_F(AIDifficulty, LineUpsByRating) {
    const std::tuple<float, int, const char*> cases[] = {
        {1.2f, 5, "HHMMM"},                    // 1.5 rounds to 2 strong; middle while below 2.5
        {0.4f, 4, "LLLL"},                     // below both thresholds
        {0.6f, 4, "MMLL"},  {0.8f, 3, "HMM"},  // 1.0: one strong
        {3.0f, 2, "HH"},                       // at most two strong
        {0.9f, 0, ""},
    };
    for (const auto& [p, take, types] : cases)
        EXPECT_EQ(Types(AIGameLevel::GetAIList(p, take)), types) << p << " x " << take;
    // A single pick at 0.6 is a medium one. Its booster rate is 1.15 * 0.6 = 0.69 and its scale
    // 0.95 + 0.15 * 0.6 = 1.04.
    const auto list = AIGameLevel::GetAIList(0.6f, 1);
    EXPECT_FLOAT_EQ(list[0].boosterRate, 1.15f * 0.6f);
    EXPECT_FLOAT_EQ(list[0].scaleValue, 0.95f + 0.15f * 0.6f);
    EXPECT_FLOAT_EQ(list[0].pointRate, 0);
}

TEST_F(AIDifficulty, RatesAreClampedAndTiersCanBeRetuned) {
    // The rating is held between 0 and 1.5: 3 becomes 1.5, and 1.15 * 1.5 = 1.725, while -1
    // becomes 0 and leaves the base scale of 0.95.
    EXPECT_FLOAT_EQ(AIGameLevel::GetBosterRate(3), 1.725f);
    EXPECT_FLOAT_EQ(AIGameLevel::GetScaleValue(-1), 0.95f);
    ai->levelMedium.pointExtra = 1;
    EXPECT_FLOAT_EQ(AIGameLevel::GetAIList(0.6f, 1)[0].boosterRate, 1.725f);  // 1.6 clamps

    AIGameLevel::SetAILevel({0.9f, 0.7f});  // too few values: nothing
    EXPECT_FLOAT_EQ(ai->levelHigh.pointRate, 0.8f);
    // The first three values go to high, medium and low in that order; a longer list is accepted.
    AIGameLevel::SetAILevel({0.9f, 0.7f, 0.3f, 9});
    EXPECT_FLOAT_EQ(ai->levelHigh.pointRate, 0.9f);
    EXPECT_FLOAT_EQ(ai->levelMedium.pointRate, 0.7f);
    EXPECT_FLOAT_EQ(ai->levelLow.pointRate, 0.3f);

    // The curve runs from 0.5 to 1.5, so halfway it gives 1.0. At the end its 1.5 is cut to the
    // upper limit of 1.2 passed in.
    ai->realTimeCurve.keys = {{0, 0.5f}, {1, 1.5f}};
    EXPECT_FLOAT_EQ(AIGameLevel::GetScaleValueRealTime(0.5f, 0, 2), 1.0f);
    EXPECT_FLOAT_EQ(AIGameLevel::GetScaleValueRealTime(1, 0, 1.2f), 1.2f);
    // Destruction takes effect with the next frame. From then on line-ups are empty, but the
    // booster rate still answers.
    Destroy(&ai->gameObject());
    RunFrames(1);
    EXPECT_FLOAT_EQ(AIGameLevel::GetScaleValueRealTime(0.5f, 0, 2), 1);
    EXPECT_TRUE(AIGameLevel::GetAIList(1, 3).empty());
    EXPECT_FLOAT_EQ(AIGameLevel::GetBosterRate(1), 1.15f);  // the default tuning
}

}  // namespace
}  // namespace wy
