// Graphics quality: the first-start choice, stepping, the stored level and the listeners.
#include <gtest/gtest.h>

#include "platform/Localization.h"
#include "platform/PlayerPrefs.h"
#include "platform/QualitySettings.h"
#include "quality/Quality.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

// Checks how a quality level is chosen from the device's memory, stored under a preference key,
// applied to the rendering settings and broadcast to listeners. The level and its change event are
// static on QualityManager, so they exist without any panel; a panel built by the fixture picks up
// the stored level or makes the first choice, and its buttons step from there. Preferences are
// opened in the harness's data folder before a test builds a panel. The fixture records each
// broadcast in `changes`, which lets tests tell a real change from a level that was merely applied
// again.
class QualityTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::Open(dataDir.path());
        token_ = QualityManager::OnQualityChanged.Add([this](Quality q) { changes.push_back(q); });
    }
    void TearDown() override {
        // The event outlives the fixture and the handler captures `this`, so the handler has to go
        // before the fixture does.
        token_.Disconnect();
        Harness::TearDown();
        PlayerPrefs::Close();
    }
    // A settings panel: status text and the three buttons.
    QualityManager* Panel() {
        // The manager's start-up work waits until this scope closes, by which time the fields
        // below are filled in. Without the scope it would run inside AddComponent, with no status
        // text to write to.
        Engine::BuildScope scope;
        auto* go = GameObject::Create("Quality");
        auto* m = go->AddComponent<QualityManager>();
        m->status = GameObject::Create("Status", &go->transform())->AddComponent<Text>();
        m->next = GameObject::Create("Next", &go->transform())->AddComponent<Button>();
        m->prev = GameObject::Create("Prev", &go->transform())->AddComponent<Button>();
        m->reset = GameObject::Create("Reset", &go->transform())->AddComponent<Button>();
        return m;
    }
    std::vector<Quality> changes;
    Connection token_;
};

// The rows sit on the edges of the thresholds, and both memories have to reach a level's bounds.
// On Android 6144 of system memory is still High and 6145 is Ultra, but 6145 with 1023 of graphics
// memory drops back to High. Plenty of one does not make up for the other: 4095 with 4096 gives
// Medium. The Linux player has lower bounds, so 4096 with 1024 is already Ultra.
TEST(QualityChoice, FromTheDevicesMemory) {
    struct Row {
        RuntimePlatform platform;
        int sys, gfx;
        Quality want;
    };
    const auto A = RuntimePlatform::Android, L = RuntimePlatform::LinuxPlayer;
    for (auto r : std::vector<Row>{{A, 6144, 2048, Quality::High},
                                   {A, 6145, 2048, Quality::Ultra},
                                   {A, 6145, 1023, Quality::High},
                                   {A, 4096, 512, Quality::High},
                                   {A, 4095, 4096, Quality::Medium},
                                   {A, 2048, 255, Quality::Low},
                                   {L, 4096, 1024, Quality::Ultra},
                                   {L, 2048, 512, Quality::High},
                                   {L, 1024, 256, Quality::Medium},
                                   {L, 1023, 4096, Quality::Low}})
        EXPECT_EQ(QualityManager::ChooseQuality(r.platform, r.sys, r.gfx), r.want)
            << r.sys << " / " << r.gfx;
}

TEST_F(QualityTest, FirstStartChoosesStoresAndAppliesThePreset) {
    auto* m = Panel();
    Quality want = QualityManager::ChooseQuality(
        SystemInfo::platform(), SystemInfo::systemMemorySize(), SystemInfo::graphicsMemorySize());
    EXPECT_EQ(QualityManager::Quality(), want);
    // The default of -1 is no valid level, so a missing key cannot pass for Low, which is stored
    // as 0.
    EXPECT_EQ(PlayerPrefs::GetInt("GraphicManager", -1), static_cast<int>(want));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(want));
    // Exactly one broadcast: choosing, storing and applying must not each announce the level.
    EXPECT_EQ(changes, std::vector<Quality>{want});
    EXPECT_TRUE(log.ContainsPart("AutoCheckQuality --> DPIFactor: 1 antiAliasing "));
    EXPECT_TRUE(log.ContainsPart("OnQualityChanged --> DPIFactor: 1 antiAliasing " +
                                 std::to_string(QualitySettings::antiAliasing()) +
                                 " getQualityLevel: " + std::to_string(static_cast<int>(want))));
    std::string upper(Name(want));
    // The cast matters because toupper is undefined for negative values, which a plain char may
    // hold.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(m->status->text, upper);
}

// The stored 7 lies above the highest level, so it becomes 3, Ultra, and the corrected number is
// written back to the preferences. A stored value also rules out the automatic choice, hence no
// log line from it.
TEST_F(QualityTest, StoredLevelIsClampedAndAppliedWithoutAutoChoice) {
    PlayerPrefs::SetInt("GraphicManager", 7);
    Panel();
    EXPECT_EQ(QualityManager::Quality(), Quality::Ultra);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    EXPECT_EQ(QualitySettings::antiAliasing(), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("GraphicManager", -1), 3);
    EXPECT_FALSE(log.ContainsPart("AutoCheckQuality"));
    // a second manager (the menu built again) re-applies the same level: no broadcast
    changes.clear();
    Panel();
    EXPECT_TRUE(changes.empty());
}

TEST_F(QualityTest, ButtonsStepTheLevelAndStopAtTheEnds) {
    PlayerPrefs::SetInt("GraphicManager", 2);
    auto* m = Panel();
    RunFrames(1);  // Start binds the buttons
    // From High, stored as 2, one step reaches the top, where the button for going further
    // switches itself off.
    EXPECT_TRUE(m->next->Click());
    EXPECT_EQ(QualityManager::Quality(), Quality::Ultra);
    EXPECT_EQ(m->status->text, "ULTRA");
    EXPECT_FALSE(m->next->interactable);
    changes.clear();
    QualityManager::Next();  // at Ultra: unchanged, no broadcast, next stays off
    EXPECT_EQ(QualityManager::Quality(), Quality::Ultra);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(m->next->interactable);
    // One click more than there are steps from Ultra down to Low: the fourth changes nothing and
    // leaves no entry in `changes`.
    for (int i = 0; i < 4; ++i) m->prev->Click();
    EXPECT_EQ(QualityManager::Quality(), Quality::Low);
    EXPECT_EQ(changes, (std::vector<Quality>{Quality::High, Quality::Medium, Quality::Low}));
    EXPECT_FALSE(m->prev->interactable);
    EXPECT_TRUE(m->next->interactable);
    EXPECT_EQ(PlayerPrefs::GetInt("GraphicManager", -1), 0);
    EXPECT_EQ(QualitySettings::Current().shadowResolution, 0);
    // the level's name is the player's language
    ASSERT_TRUE(Localization::CurrentLanguage("French"));
    // No frame has run since the language changed, so the change itself must refresh the text.
    EXPECT_EQ(m->status->text, "BASSE");
    // reset goes back to the device's choice
    m->reset->Click();
    EXPECT_EQ(QualityManager::Quality(),
              QualityManager::ChooseQuality(SystemInfo::platform(), SystemInfo::systemMemorySize(),
                                            SystemInfo::graphicsMemorySize()));
}

// No panel is built here, so no first choice has been made and the level is still Unknown.
// Stepping works without a manager and enters the range at its lowest level.
TEST_F(QualityTest, NextFromUnknownGivesLow) {
    QualityManager::Next();
    EXPECT_EQ(QualityManager::Quality(), Quality::Low);
}

TEST_F(QualityTest, ListenersFollowTheLevel) {
    GameObject *deco, *soft, *hard, *none;
    int actions = 0;
    // Declared outside the build scope so that the handler stays connected through the loop below.
    Connection actionRan;
    {
        Engine::BuildScope scope;
        deco = GameObject::Create("Decoration");
        auto* l = GameObject::Create("Listener")->AddComponent<QualityListener>();
        // The threshold itself is excluded: Medium keeps the decoration off and High is the first
        // level to show it.
        l->onlyActiveThan = Quality::Medium;
        l->activeGameObjects = {Ref<GameObject>(deco), Ref<GameObject>()};  // empty: skipped
        actionRan = l->action.Add([&] { ++actions; });
        auto* lights = GameObject::Create("Lights")->AddComponent<QualityListenerForLight>();
        soft = GameObject::Create("Soft");
        hard = GameObject::Create("Hard");
        none = GameObject::Create("None");
        lights->directionalLightSoft = soft;
        lights->directionalLightHard = hard;
        lights->directionalLightNone = none;
    }
    // enabled at Unknown: the handlers ran once, below the threshold
    EXPECT_FALSE(deco->activeSelf());
    // The action belongs to the active side of the threshold, so a handler run below it must not
    // call it.
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(none->activeSelf());
    struct Row {
        Quality q;
        bool deco, soft, hard, none;
    };
    // Each row is a real change from the one before, starting from Unknown. The action runs again
    // going from High to Ultra, although the decoration is already active. Exactly one of the
    // three light objects is on in each row.
    for (auto r : std::vector<Row>{{Quality::Low, false, false, false, true},
                                   {Quality::Medium, false, false, false, true},
                                   {Quality::High, true, false, true, false},
                                   {Quality::Ultra, true, true, false, false}}) {
        int before = actions;
        QualityManager::Quality(r.q);
        EXPECT_EQ(deco->activeSelf(), r.deco) << Name(r.q);
        EXPECT_EQ(actions - before, r.deco ? 1 : 0) << Name(r.q);
        EXPECT_EQ(soft->activeSelf(), r.soft) << Name(r.q);
        EXPECT_EQ(hard->activeSelf(), r.hard) << Name(r.q);
        EXPECT_EQ(none->activeSelf(), r.none) << Name(r.q);
    }
}

}  // namespace
}  // namespace wy
