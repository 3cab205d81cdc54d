/*
 * Checks the debug switch, the admin flag and the version label: what they store in the
 * preferences, whom they notify and how taps add up. The fixture records debug notifications in
 * `changes`, so tests compare the whole sequence and not just the final state. Launch puts a fresh
 * live instance in place and Tap then raises its count one step at a time; without an instance
 * taps have no effect. Within a test, stored preferences outlast a launch, while the tap count
 * starts again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "debug/DebugMode.h"
#include "debug/VersionInfo.h"
#include "platform/PlayerPrefs.h"
#include "platform/Settings.h"
#include "platform/UI.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

class DebugSwitches : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        // The stored flags would otherwise carry over from one test to the next, so they are wiped
        // here and again in TearDown.
        PlayerPrefs::DeleteAll();
        changes.clear();
        debugChanged = DebugMode::OnChanged.Add([this](bool v) { changes.push_back(v); });
    }
    void TearDown() override {
        // The base goes first, so anything still written to the preferences during its tear-down
        // is wiped as well.
        Harness::TearDown();
        PlayerPrefs::DeleteAll();
    }

    // A launch: a fresh live instance, as the first scene creates it.
    DebugMode* Launch() {
        // The old instance must be gone before the new one is added, because a second copy beside
        // a live one removes itself. The frame after Destroy lets the removal happen, and the
        // frame after AddComponent lets the new instance start and announce its state.
        if (auto* live = DebugMode::Instance()) Destroy(&live->gameObject());
        RunFrames(1);
        auto* go = GameObject::Create("DebugMode");
        auto* dm = go->AddComponent<DebugMode>();
        RunFrames(1);
        return dm;
    }
    // Goes up by one a call, so every value on the way passes through the setter, as it would with
    // real taps.
    void Tap(int n) {
        for (int i = 0; i < n; ++i) DebugMode::Count(DebugMode::Count() + 1);
    }

    // Values in the order received, including the one an instance sends when it starts; tests that
    // care only about later changes clear it after Launch.
    std::vector<bool> changes;
    Connection debugChanged;
};

TEST_F(DebugSwitches, StartAnnouncesStoredStateAndASecondCopyGoesAway) {
    PlayerPrefs::SetInt("DebugModeIsOn", 1);
    auto* first = Launch();
    EXPECT_EQ(changes, std::vector<bool>{true});
    auto* go = GameObject::Create("DebugMode copy");
    go->AddComponent<DebugMode>();
    RunFrames(2);
    EXPECT_EQ(DebugMode::Instance(), first);
    EXPECT_EQ(GameObject::Find("DebugMode copy"), nullptr);
    // Still one entry: the copy goes away without announcing anything.
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(DebugSwitches, TapCountRestartsEveryLaunch) {
    Launch();
    Tap(9);
    EXPECT_EQ(DebugMode::Count(), 9);
    Launch();
    // Nine taps and one more would make ten and switch debug mode on if the count survived the
    // second launch.
    Tap(1);
    EXPECT_FALSE(DebugMode::IsOn());
    // Taps below the threshold write nothing to the preferences, not even a zero.
    EXPECT_FALSE(PlayerPrefs::HasKey("DebugModeIsOn"));
    EXPECT_EQ(changes, std::vector<bool>({false, false}));  // the two start notifications
}

TEST_F(DebugSwitches, TenthTapTurnsOnEleventhTurnsOffAndRestarts) {
    Launch();
    // Drops the start notification, so the lists below hold only what the taps cause.
    changes.clear();
    Tap(10);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(PlayerPrefs::GetInt("DebugModeIsOn"), 1);
    EXPECT_TRUE(DebugMode::IsOn());
    EXPECT_FALSE(log.Contains("Debug mode is OFF"));

    Tap(1);
    EXPECT_EQ(changes, std::vector<bool>({true, false}));
    EXPECT_EQ(DebugMode::Count(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("DebugModeIsOn"), 0);
    EXPECT_TRUE(log.Contains("Debug mode is OFF"));

    // The count went back to 0 with the switch-off, so it takes ten full taps to turn the mode on
    // again.
    Tap(10);
    EXPECT_EQ(changes, std::vector<bool>({true, false, true}));
}

// There is no Launch here: setting the flag notifies without a live instance, though counting taps
// needs one. The admin writes don't show up in `changes`, which listens to debug mode alone.
TEST_F(DebugSwitches, UnchangedWritesNotifyNobody) {
    DebugMode::IsOn(true);
    DebugMode::IsOn(true);
    AdminMode::IsOn(true);
    AdminMode::IsOn(true);
    EXPECT_EQ(changes, std::vector<bool>{true});
    // Without a live instance taps are not counted.
    DebugMode::Count(10);
    EXPECT_EQ(DebugMode::Count(), 0);
}

TEST_F(DebugSwitches, AdminFlagPersistsAndNotifies) {
    std::vector<bool> admin;
    auto adminChanged = AdminMode::OnAdminModeChanged.Add([&](bool v) { admin.push_back(v); });
    auto* go = GameObject::Create("Admin");
    auto* a = go->AddComponent<AdminMode>();
    EXPECT_EQ(AdminMode::Instance(), a);
    AdminMode::IsOn(true);
    EXPECT_EQ(PlayerPrefs::GetInt("admin_mode"), 1);
    // Resets just the value in memory; the store still holds 1, and the getter must find it there.
    AdminMode::isOn = false;  // a new launch reads the store again
    EXPECT_TRUE(AdminMode::IsOn());
    AdminMode::IsOn(false);
    EXPECT_EQ(PlayerPrefs::GetInt("admin_mode"), 0);
    EXPECT_EQ(admin, std::vector<bool>({true, false}));
}

TEST_F(DebugSwitches, VersionLabelShowsBothVersionsAndCountsTaps) {
    Settings::Set("app.version", "1.0.3");
    int bundle = 0;
    // The label gets the bundle version by calling this function, so changing `bundle` changes
    // what the next refresh shows.
    VersionInfo::bundleVersionSource = [&] { return bundle; };
    Launch();
    auto* go = GameObject::Create("Version");
    auto* text = go->AddComponent<Text>();
    auto* button = go->AddComponent<Button>();
    go->AddComponent<VersionInfo>();
    RunFrames(1);
    EXPECT_EQ(text->text, "VERSION 1.0.3 [0]");

    bundle = 12;
    // The event makes the label ask for the version again, and the text goes from [0] to [12].
    VersionInfo::OnDataLoaded.Invoke();
    EXPECT_EQ(text->text, "VERSION 1.0.3 [12]");

    // Clicks on the label feed the same tap count as the other tests, so the tenth turns debug
    // mode on. This needs the live instance from Launch.
    for (int i = 0; i < 10; ++i) button->Click();
    EXPECT_TRUE(DebugMode::IsOn());

    Destroy(go);
    RunFrames(1);
    VersionInfo::OnDataLoaded.Invoke();  // a destroyed label is no longer reached
    Settings::Clear();
}

}  // namespace
}  // namespace wy
