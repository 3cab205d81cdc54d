// What a component registers ends with it: live instances, class-wide state, installed services.

#include <gtest/gtest.h>

#include "platform/ClassState.h"
#include "platform/LiveInstance.h"
#include "platform/ServiceSlot.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using test::Harness;

// Claim succeeds only while no other live instance holds the place; the answer is kept so the test
// can see which copy was refused.
struct Keeper : Component {
    static inline LiveInstance<Keeper> instance;
    bool claimed = false;
    void Awake() override { claimed = instance.Claim(this); }
};

// Replace takes the place even when it is held, and returns the holder it pushed out or null.
struct Taker : Component {
    static inline LiveInstance<Taker> instance;
    Taker* replaced = nullptr;
    void Awake() override { replaced = instance.Replace(this); }
};

using LiveInstanceTest = Harness;

TEST_F(LiveInstanceTest, TheFirstStaysAndASecondCopyGoes) {
    auto* first = GameObject::Create("first")->AddComponent<Keeper>();
    // The Ref turns null when the object is destroyed, which a plain pointer could not show.
    Ref<GameObject> copy(GameObject::Create("copy"));
    auto* second = copy->AddComponent<Keeper>();
    EXPECT_TRUE(first->claimed);
    EXPECT_FALSE(second->claimed);
    EXPECT_EQ(Keeper::instance.get(), first);
    // The refused object goes during a frame, not inside Claim, so second is still readable above
    // but not from here on.
    RunFrames(1);
    EXPECT_FALSE(copy) << "the copy's object is destroyed";
    EXPECT_EQ(Keeper::instance.get(), first);

    Destroy(&first->gameObject());
    RunFrames(1);
    EXPECT_FALSE(Keeper::instance) << "the reference turns null with its instance";
    auto* next = GameObject::Create("next")->AddComponent<Keeper>();
    EXPECT_TRUE(next->claimed) << "the place is free again";
}

TEST_F(LiveInstanceTest, ANewcomerReplacesTheLiveOne) {
    auto* first = GameObject::Create("first")->AddComponent<Taker>();
    auto* second = GameObject::Create("second")->AddComponent<Taker>();
    EXPECT_EQ(first->replaced, nullptr);
    EXPECT_EQ(second->replaced, first);
    EXPECT_EQ(Taker::instance.get(), second);
    // instance is static, so this is the same place as Taker::instance.
    EXPECT_EQ(second->instance.Replace(second), nullptr) << "replacing itself replaces nothing";
    RunFrames(1);
    EXPECT_TRUE(GameObject::Find("first")) << "the one replaced stays unless its owner ends it";
}

int g_counter = 7;
// Constructing the object registers the reset. It puts back 0, not the initial 7, so a reset that
// never ran would show.
const ClassState kCounterState([] { g_counter = 0; });

TEST(ClassStateTest, ResetAllPutsRegisteredStateBack) {
    g_counter = 7;
    ClassState::ResetAll();
    EXPECT_EQ(g_counter, 0);
    g_counter = 3;
    kCounterState.Reset();
    EXPECT_EQ(g_counter, 0);
}

struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string Hello() { return "real"; }
};
struct FakeGreeter : Greeter {
    std::string Hello() override { return "fake"; }
};

using ServiceSlotTest = Harness;

// Get answers with a plain Greeter until something is installed. The owner only sets how long the
// installed service lasts, and its end takes effect once a frame has run after Destroy.
TEST_F(ServiceSlotTest, InstalledServicesAnswerWhileTheirOwnerLives) {
    ServiceSlot<Greeter> slot;
    EXPECT_EQ(slot.Get().Hello(), "real");
    auto* owner = GameObject::Create("owner");
    slot.Install(*owner, std::make_unique<FakeGreeter>());
    EXPECT_EQ(slot.Get().Hello(), "fake");
    Destroy(owner);
    RunFrames(1);
    EXPECT_EQ(slot.Get().Hello(), "real") << "the defaults return with the owner's end";
}

}  // namespace
}  // namespace wy
